#include "core/run/program_options.h"

namespace kelvaro {

std::string TakeProgramOptions(std::vector<std::string>& args, ProgramOptions& options) {
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--trace") {
      if (i + 1 >= args.size() || args[i + 1].empty()) return "--trace needs a file name";
      options.trace = args[++i];
    } else if (args[i] == "--list") {
      options.list = true;
    } else {
      rest.push_back(args[i]);
    }
  }
  args = std::move(rest);
  return "";
}

void ReadProgramOptions(std::vector<std::string> args, const char* usage, ProgramOptions& options) {
  std::string why = TakeProgramOptions(args, options);
  if (why.empty() && !args.empty()) why = "unknown argument " + args[0];
  if (!why.empty()) options.refused = "kelvaro: " + why + "\r\n" + usage + "\r\n";
}

}  // namespace kelvaro
