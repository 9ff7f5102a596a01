// The DOS edition's command line, read without the C library from the words
// of the program's command tail: /L (or --list) shows the drives and changes
// none; /T FILE (or --trace FILE) writes the command trace to FILE. Any other
// word is refused, so that a mistyped option never runs an update.
#pragma once

#include <cstddef>

namespace kelvaro::dos {

// DOS's command tail holds at most 127 characters.
inline constexpr std::size_t kCommandTailSize = 128;

struct DosOptions {
  bool list = false;                  // /L or --list
  char trace[kCommandTailSize] = {};  // empty: no trace
  bool trace_without_name = false;    // /T was the last word
  char unknown[48] = {};              // the first word it does not take, or ""
};

// The line KELVARO.COM shows with a command line it does not take.
extern const char kDosUsage[];

// Reads the `count` words of the command line into `options`.
void ReadDosOptions(int count, const char* const* words, DosOptions& options);

// Reads the command tail `tail` of `length` characters (without the count
// byte before them) into `options`: words are split at spaces and tabs, and
// the tail ends early at a carriage return.
void ParseDosCommandLine(const char* tail, std::size_t length, DosOptions& options);

}  // namespace kelvaro::dos
