/*
 * Takes the editions' common options out of a word list: TakeProgramOptions hands each word to
 * TakeProgramOption, which tries --trace through TakeValue before the flags, and keeps every other
 * word in order, stopping at the first word that sets a reason. ReadProgramOptions then turns a
 * reason, or any word left over, into the refusal text followed by the usage.
 */
#include "core/run/program_options.h"

namespace kelvaro {
namespace {

// A word that is an option rather than a value: "-x", "--list". A lone "-"
// is a value.
bool IsOption(const std::string& word) {
  return word.size() > 1 && word[0] == '-';
}

}  // namespace

bool TakeValue(const std::vector<std::string>& args, std::size_t& i, const char* name,
               const char* what, std::string& value, std::string& why) {
  const std::string& arg = args[i];
  const std::string option = name;
  // A prefix match at position 0: "--trace=out.txt" gives "out.txt"; "--trace=" is still taken,
  // with `why` set.
  if (arg.rfind(option + "=", 0) == 0) {
    value = arg.substr(option.size() + 1);
    if (value.empty()) why = option + " needs " + what;
    return true;
  }
  if (arg != option) return false;
  // An empty next word counts as missing; `i` then stays on the option itself.
  if (i + 1 >= args.size() || args[i + 1].empty()) {
    why = option + " needs " + what;
  } else if (IsOption(args[i + 1])) {
    // "--trace --list" would write a trace named "--list" and run an
    // update; an option is never a value.
    why = option + " needs " + what + ", not the option " + args[i + 1] + " (write " + option +
          "=" + args[i + 1] + " for a name that begins with -)";
  } else {
    value = args[++i];
  }
  return true;
}

bool TakeProgramOption(const std::vector<std::string>& args, std::size_t& i,
                       ProgramOptions& options, std::string& why) {
  const std::string& arg = args[i];
  if (TakeValue(args, i, "--trace", "a file name", options.trace, why)) return true;
  if (arg == "--list") {
    options.list = true;
  } else if (arg == "--version") {
    options.version = true;
  } else if (arg == "--help" || arg == "-h") {
    options.help = true;
  } else if (arg == "--ignore-power") {
    options.ignore_power = true;
  } else {
    return false;
  }
  return true;
}

std::string TakeProgramOptions(std::vector<std::string>& args, ProgramOptions& options) {
  std::vector<std::string> rest;
  std::string why;
  // Once `why` is set the loop ends, so words after the faulty one are neither taken nor kept in
  // `rest`.
  for (std::size_t i = 0; i < args.size() && why.empty(); ++i) {
    if (!TakeProgramOption(args, i, options, why)) rest.push_back(args[i]);
  }
  args = std::move(rest);
  return why;
}

void ReadProgramOptions(std::vector<std::string> args, const char* usage, ProgramOptions& options) {
  std::string why = TakeProgramOptions(args, options);
  // Only the first word left over is named.
  if (why.empty() && !args.empty()) why = "unknown argument " + args[0];
  if (!why.empty()) options.refused = "kelvaro: " + why + "\r\n" + usage + "\r\n";
}

}  // namespace kelvaro
