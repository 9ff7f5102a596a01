// The options every edition with a command line takes: the listing, the
// command trace, the version, the usage, and the power check's override.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kelvaro {

struct ProgramOptions {
  std::string trace;          // --trace FILE: write every drive command to FILE
  bool list = false;          // --list: show the drives and what an update would do
  bool version = false;       // --version: say the program's version and stop
  bool help = false;          // --help: show the usage and stop
  bool ignore_power = false;  // --ignore-power: update on a nearly empty battery too
  std::string refused;        // what the program says instead of running, or ""
};

// The exit status of a command line the program does not take.
inline constexpr int kExitBadArguments = 2;

// Whether args[i] is the option `name` with its value, written "NAME VALUE"
// or "NAME=VALUE"; then `value` holds it and `i` is on the last word taken.
// A value that is missing, empty or another option ("--trace --list") is
// refused: `why` says so, naming `what` the option needs.
bool TakeValue(const std::vector<std::string>& args, std::size_t& i, const char* name,
               const char* what, std::string& value, std::string& why);

// Whether args[i] is one of the options above; then it (with its value) is
// taken into `options` and `i` is on the last word taken. `why` says what
// is wrong with it, if anything.
bool TakeProgramOption(const std::vector<std::string>& args, std::size_t& i,
                       ProgramOptions& options, std::string& why);

// Takes the options above out of `args`, leaving the others in order.
// Returns "" or why they are wrong.
std::string TakeProgramOptions(std::vector<std::string>& args, ProgramOptions& options);

// The whole command line of an edition that takes only the options above: an
// argument it does not know (or --trace without its file) makes `refused`
// the line that names it, and the line `usage`.
void ReadProgramOptions(std::vector<std::string> args, const char* usage, ProgramOptions& options);

}  // namespace kelvaro
