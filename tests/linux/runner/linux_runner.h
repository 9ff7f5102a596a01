// Runs the real Linux program (`kelvaro`) on the PC a kelvaro-emu scenario
// with "os": "linux" describes, and writes what happened in kelvaro-emu's
// report form.
//
// The run gets a private folder of its own: the scenario's files in the
// program's current directory, and one empty file per drive in a device
// folder (dev/sr0 ... for the scenario's /dev/sr0 ...) that the program is
// pointed at with --devices, with the scenario's other /dev paths (links,
// FIFOs, files; a link to /dev/null or /dev/zero leads to a file of the run
// that stands for it). A /dev path in the program's arguments names the
// same place in the run's device folder. The battery is a folder of its own
// in place of /sys/class/power_supply. The preloaded libkelvaro-sgio-linux.so makes
// those files the drives' SCSI CD-ROM nodes and answers the program's SG_IO
// from kelvaro-emu's drive models, in emulated time; it also gives the
// program the scenario's mount table, rights, terminal and clock. No run
// looks at the host's /dev. The person at the terminal types the scenario's
// answers (6 "y", 7 "n", 1 "ok", 2 "cancel"), one line each, and then ends
// the input, as in kelvaro-emu's emulated Linux; LANG is the scenario's
// locale.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace kelvaro::linux_run {

// What a run needs from the build.
struct LinuxTools {
  std::string program;          // kelvaro
  std::string defined_program;  // kelvaro-defined, for scenarios with a definition
  // kelvaro-checking, for scenarios with release_files: built with the
  // emulator's default parts as the release's files
  std::string checking_program;
  std::string sgio_library;  // libkelvaro-sgio-linux.so
};

struct LinuxRun {
  nlohmann::ordered_json report;  // kelvaro-emu's report form
  std::string console;            // the program's standard output
  std::string errors;             // its standard error
  std::string device_dir;         // the folder the program found its drives in
  std::string cwd;                // its current directory
};

// A path of the scenario's Linux PC ("/dev/cdrom") as the run's folder holds
// it: /dev/... lies in `device_dir`. Any other absolute path is not made.
std::string RunPath(const std::string& path, const std::string& device_dir);

// A scenario this runner cannot set up, or a run that could not be made.
class LinuxRunError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The scenario is not a valid one: the same error as kelvaro-emu's, in its
// words ("PATH: invalid scenario: field ..."), and nothing is run.
class InvalidScenario : public LinuxRunError {
 public:
  using LinuxRunError::LinuxRunError;
};

// Fields of kelvaro-emu's report that a run of the real program does not
// give, and why.
const std::map<std::string, std::string>& FieldsNotGiven();

// Runs the scenario file at `scenario_path` in a new folder under
// `work_root` (kept, for a look after the run). Throws LinuxRunError.
LinuxRun RunLinuxProgram(const LinuxTools& tools, const std::string& scenario_path,
                         const std::string& work_root, int time_limit_s = 120);

}  // namespace kelvaro::linux_run
