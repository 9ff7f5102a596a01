#include "dos/dos_options.h"

#include <cstring>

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

}  // namespace

const char kDosUsage[] = "usage: KELVARO [/L]";

void ReadDosOptions(int count, const char* const* words, DosOptions& options) {
  for (int i = 0; i < count; ++i) {
    if (IsListOption(words[i])) {
      options.list = true;
    } else if (options.unknown[0] == '\0') {
      std::size_t n = 0;
      for (; words[i][n] != '\0' && n < sizeof options.unknown - 1; ++n) {
        options.unknown[n] = words[i][n];
      }
      options.unknown[n] = '\0';
    }
  }
}

void ReadDosCommandTail(char* tail, int length, DosOptions& options) {
  // Split in place: every blank becomes the end of the word before it.
  constexpr int kMostWords = 16;
  const char* words[kMostWords];
  int count = 0;
  int n = 0;
  while (n < length && tail[n] != '\r' && tail[n] != '\0') ++n;
  tail[n] = '\0';  // the tail ends at its carriage return
  for (int i = 0; i < n;) {
    while (i < n && (tail[i] == ' ' || tail[i] == '\t')) tail[i++] = '\0';
    if (i >= n) break;
    if (count < kMostWords) words[count++] = tail + i;
    while (i < n && tail[i] != ' ' && tail[i] != '\t') ++i;
  }
  ReadDosOptions(count, words, options);
}

}  // namespace kelvaro::dos
