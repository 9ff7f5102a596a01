// The Linux edition's command line.
#pragma once

#include <string>
#include <vector>

#include "core/run/program_options.h"

namespace kelvaro::linux_edition {

struct LinuxOptions {
  bool yes = false;                 // answer the questions Yes (unattended runs)
  bool json = false;                // the listing or the summary as JSON on standard output
  std::string device_dir = "/dev";  // where the sr0 .. sr15 nodes are looked for
  std::string device;               // --device NODE: this drive alone, or "" for all
  ProgramOptions program;           // --list, --trace, --version, --help, --ignore-power
};

// The usage text --help prints.
extern const char kLinuxUsage[];

// The exit statuses of the Linux program.
inline constexpr int kExitAllCurrent = 0;     // every drive found runs the release's firmware
inline constexpr int kExitFailed = 1;         // an update failed or was stopped
inline constexpr int kExitUsage = 2;          // a wrong command line; --device found no drive
inline constexpr int kExitLeftUnchanged = 3;  // nothing failed, but a drive was left as it was
inline constexpr int kExitNoDrive = 4;        // no drive this release applies to
inline constexpr int kExitSignalBase = 128;   // + the signal that stopped the run

// Reads `args` (without the program name). `env_device_dir` is the
// KELVARO_DEVICE_DIR environment variable or null; an option wins over it.
// Returns "" or why the command line is wrong (then options.program.refused
// holds the lines to show).
std::string ParseLinuxOptions(const std::vector<std::string>& args, const char* env_device_dir,
                              LinuxOptions& options);

}  // namespace kelvaro::linux_edition
