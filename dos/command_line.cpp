/*
 * Splits a command tail into blank-separated words and keeps the word after /T, /t or --trace as
 * the trace file name. Every other word is passed over.
 */
#include "dos/command_line.h"

namespace kelvaro::dos {
namespace {

// CR and LF count as blanks, so a tail that still ends in its carriage return gives no extra word.
bool Blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Whether the word of `n` characters at `word` is /T, /t or --trace.
bool IsTraceOption(const char* word, std::size_t n) {
  if (n == 2 && word[0] == '/' && (word[1] == 'T' || word[1] == 't')) return true;
  static constexpr char kLong[] = "--trace";
  // Only a 7-character word is compared byte by byte with "--trace". Any other length fails at
  // once.
  if (n != sizeof kLong - 1) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (word[i] != kLong[i]) return false;
  }
  return true;
}

}  // namespace

DosOptions ParseDosCommandLine(const char* tail, std::size_t length) {
  DosOptions options;
  bool want_name = false;
  std::size_t at = 0;
  while (at < length) {
    while (at < length && Blank(tail[at])) ++at;
    const std::size_t start = at;
    while (at < length && !Blank(tail[at])) ++at;
    const std::size_t n = at - start;
    if (n == 0) break;
    if (want_name) {
      // A name longer than 127 characters is cut to 127, which leaves room for the terminator at
      // trace[127].
      const std::size_t kept = n < kCommandTailSize - 1 ? n : kCommandTailSize - 1;
      for (std::size_t i = 0; i < kept; ++i) options.trace[i] = tail[start + i];
      options.trace[kept] = '\0';
      want_name = false;
    } else if (IsTraceOption(tail + start, n)) {
      want_name = true;
    }
  }
  // A trace option as the last word leaves want_name set. The result then flags the missing name
  // and clears any name an earlier /T had stored.
  options.trace_without_name = want_name;
  if (want_name) options.trace[0] = '\0';
  return options;
}

}  // namespace kelvaro::dos
