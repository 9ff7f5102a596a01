// The Linux edition's command line.
#pragma once

#include <string>
#include <vector>

#include "core/run/program_options.h"

namespace kelvaro::linux_edition {

struct LinuxOptions {
  bool yes = false;                 // answer every question Yes (unattended runs)
  bool help = false;                // print the usage and stop
  std::string device_dir = "/dev";  // where the sr0 .. sr15 nodes are looked for
  ProgramOptions program;           // --trace
};

// The usage text --help prints.
extern const char kLinuxUsage[];

// Reads `args` (without the program name). `env_device_dir` is the
// KELVARO_DEVICE_DIR environment variable or null; an option wins over it.
// Returns "" or why the command line is wrong.
std::string ParseLinuxOptions(const std::vector<std::string>& args, const char* env_device_dir,
                              LinuxOptions& options);

}  // namespace kelvaro::linux_edition
