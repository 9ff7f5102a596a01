// Runs kelvaro.exe under Wine on the PC a kelvaro-emu scenario describes, as
// far as Wine can be that PC, and writes what happened in kelvaro-emu's
// report form.
//
// Wine gives the Windows version (per prefix), the OEM code page (per run,
// from the locale), the files in the current directory, the registry keys
// under HKLM, the message boxes (answered by box-answerer.exe) and the
// console (the program's standard output, which the real backend writes in
// binary mode). The drives are the emulator's drive models: on ASPI host
// adapters behind the test WNASPI32.DLL (Windows 95/98/Me), and at drive
// letters (the Windows NT family) behind Linux SG_IO, where the preloaded
// libkelvaro-sgio.so makes an empty file per letter a SCSI CD-ROM that
// Wine's pass-through reaches. Every other letter's device link leads to a
// node that cannot be opened (no_device_node.h), or to /dev/null for a
// `cdrom` letter, so no run can reach a disk of this machine. Time is real:
// a run takes as long as the waits the program makes.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelvaro::wine {

// What the runs need from the builds.
struct WineTools {
  std::string exe;          // kelvaro.exe
  std::string defined_exe;  // kelvaro-defined.exe, for scenarios with a definition
  // kelvaro-checking.exe, for scenarios with release_files: built with the
  // emulator's default parts as the release's files
  std::string checking_exe;
  std::string aspi_dll;  // the test WNASPI32.DLL
  std::string answerer;  // box-answerer.exe (run with `loader64`)
  // The folder whose lib/<multiarch>/ folders hold libkelvaro-sgio.so, one
  // for each architecture of Wine (the C library's $LIB picks the right one).
  std::string sgio_root;
  // More environment for the program alone (such as qemu-user's settings for
  // a 32-bit Wine).
  std::map<std::string, std::string> program_env;
  std::string loader = "/usr/lib/wine/wine64";    // starts `exe`
  std::string loader64 = "/usr/lib/wine/wine64";  // starts the 64-bit tools
  std::string wineserver = "/usr/lib/wine/wineserver";
};

struct RunOptions {
  // Drive letters mapped as Wine `cdrom` drives with no drive behind them:
  // their device is /dev/null, which opens but answers no SCSI request (the
  // prefix is then kept apart from the others). Any other letter without a
  // drive of the scenario does not open at all, as on Windows.
  std::string cdrom_letters;
  // More functions for Wine's relay trace of the program, as
  // "dll.Function;dll.Function"; the trace lines come back in `relay`.
  std::string relay;
  // The longest a run may take before the program is stopped, in seconds.
  int time_limit_s = 240;
};

struct WineRun {
  nlohmann::ordered_json report;   // kelvaro-emu's report form
  std::string console;             // the program's standard output
  std::vector<std::string> relay;  // the relay trace lines of the program
  double seconds = 0;              // how long the program ran
};

class WineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The scenario is not a valid one: the same error as kelvaro-emu's, in its
// words ("PATH: invalid scenario: field ..."), and nothing is run.
class InvalidScenario : public WineError {
 public:
  using WineError::WineError;
};

// Fields of kelvaro-emu's report that a Wine run does not give, and why.
const std::map<std::string, std::string>& FieldsWineCannotGive();

// What Wine shows differently from Windows, though the report has it: the
// report's `not_given` object lists these beside FieldsWineCannotGive.
const std::map<std::string, std::string>& WhatWineCannotShow();

// The target of every drive letter's device link (dosdevices/x::) in the
// prefix `prefix_dir`, 'a' to 'z'; empty where there is no link.
std::map<char, std::string> DeviceLinks(const std::string& prefix_dir);

// The target of every drive letter's device link (dosdevices/x::) in a
// prefix is one of these: a drive's device file, /dev/null, or this node,
// which cannot be opened.
inline constexpr char kNoDeviceNode[] = "no-device";

// Wine prefixes under one folder, one for each Windows version (and set of
// `cdrom` letters), each with its wineserver kept running until the session
// ends. A prefix left by an earlier session is used again.
class WineSession {
 public:
  WineSession(std::string root, WineTools tools);
  ~WineSession();
  WineSession(const WineSession&) = delete;
  WineSession& operator=(const WineSession&) = delete;

  // Runs the scenario file at `scenario_path`. Throws InvalidScenario when
  // the scenario is not valid, WineError when it asks for what Wine cannot
  // be, or the run could not be made.
  WineRun Run(const std::string& scenario_path, const RunOptions& options = {});

  // The prefix folder of the last run.
  const std::string& LastPrefix() const { return last_prefix_; }

 private:
  struct Prefix;
  static std::string PrefixKey(const std::string& version, const std::string& cdrom_letters);
  std::filesystem::path PrefixDir(const std::string& key) const;
  Prefix& PrefixFor(const std::string& version, const std::string& cdrom_letters);
  // Makes the prefix unless an earlier session did, and starts its server.
  void StartPrefix(const Prefix& prefix, const std::string& version,
                   const std::string& cdrom_letters);

  std::string root_;
  WineTools tools_;
  std::map<std::string, std::unique_ptr<Prefix>> prefixes_;
  int runs_ = 0;
  std::string last_prefix_;
};

}  // namespace kelvaro::wine
