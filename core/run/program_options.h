// The options every edition with a command line takes: the command trace.
#pragma once

#include <string>
#include <vector>

namespace kelvaro {

struct ProgramOptions {
  std::string trace;    // --trace FILE: write every drive command to FILE
  bool list = false;    // --list: show the drives and what an update would do
  std::string refused;  // what the program says instead of running, or ""
};

// The exit status of a command line the program does not take.
inline constexpr int kExitBadArguments = 2;

// Takes the options above out of `args`, leaving the others in order.
// Returns "" or why they are wrong.
std::string TakeProgramOptions(std::vector<std::string>& args, ProgramOptions& options);

// The whole command line of an edition that takes only the options above: an
// argument it does not know (or --trace without its file) makes `refused`
// the line that names it, and the line `usage`.
void ReadProgramOptions(std::vector<std::string> args, const char* usage, ProgramOptions& options);

}  // namespace kelvaro
