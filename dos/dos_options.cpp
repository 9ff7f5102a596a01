#include "dos/dos_options.h"

namespace kelvaro::dos {
namespace {

bool Same(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

bool IsListOption(const char* word) {
  return Same(word, "/L") || Same(word, "/l") || Same(word, "--list");
}

bool IsTraceOption(const char* word) {
  return Same(word, "/T") || Same(word, "/t") || Same(word, "--trace");
}

// Copies `word` into `out` of `size` bytes, cut to fit.
void Keep(const char* word, char* out, std::size_t size) {
  std::size_t n = 0;
  for (; word[n] != '\0' && n < size - 1; ++n) out[n] = word[n];
  out[n] = '\0';
}

}  // namespace

const char kDosUsage[] = "usage: KELVARO [/L] [/T FILE]";

void ReadDosOptions(int count, const char* const* words, DosOptions& options) {
  for (int i = 0; i < count; ++i) {
    if (IsListOption(words[i])) {
      options.list = true;
    } else if (IsTraceOption(words[i])) {
      if (i + 1 < count) {
        Keep(words[++i], options.trace, sizeof options.trace);
      } else {
        options.trace_without_name = true;
      }
    } else if (options.unknown[0] == '\0') {
      Keep(words[i], options.unknown, sizeof options.unknown);
    }
  }
}

void ParseDosCommandLine(const char* tail, std::size_t length, DosOptions& options) {
  // The words are split in a copy of the tail, in place: every blank becomes
  // the end of the word before it. Static: the DOS program's stack is small.
  static char text[kCommandTailSize];
  constexpr int kMostWords = 16;
  const char* words[kMostWords];
  std::size_t n = 0;
  while (n < length && n < kCommandTailSize - 1 && tail[n] != '\r' && tail[n] != '\0') {
    text[n] = tail[n];
    ++n;
  }
  text[n] = '\0';
  int count = 0;
  for (std::size_t i = 0; i < n;) {
    while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) text[i++] = '\0';
    if (i >= n) break;
    if (count < kMostWords) words[count++] = text + i;
    while (i < n && text[i] != ' ' && text[i] != '\t' && text[i] != '\n') ++i;
  }
  ReadDosOptions(count, words, options);
}

}  // namespace kelvaro::dos
