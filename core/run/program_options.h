// The options every edition with a command line takes: the command trace.
#pragma once

#include <string>
#include <vector>

namespace kelvaro {

struct ProgramOptions {
  std::string trace;  // --trace FILE: write every drive command to FILE
};

// Takes the options above out of `args`, leaving the others in order.
// Returns "" or why they are wrong.
std::string TakeProgramOptions(std::vector<std::string>& args, ProgramOptions& options);

}  // namespace kelvaro
