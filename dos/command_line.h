// KELVARO.COM's command line, as DOS hands it over (the text after the
// program's name): /T FILE (or --trace FILE) writes the command trace to
// FILE. Anything else is left alone, as the program always did.
#pragma once

#include <cstddef>

namespace kelvaro::dos {

// DOS's command tail holds at most 127 characters.
inline constexpr std::size_t kCommandTailSize = 128;

struct DosOptions {
  char trace[kCommandTailSize] = {};  // empty: no trace
  bool trace_without_name = false;    // /T was the last word
};

// Reads the options above from `tail`, `length` characters long.
DosOptions ParseDosCommandLine(const char* tail, std::size_t length);

}  // namespace kelvaro::dos
