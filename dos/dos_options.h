// The DOS edition's command line. It is read without the C library, from the
// words of the program's command tail.
#pragma once

namespace kelvaro::dos {

struct DosOptions {
  bool list = false;      // /L or --list: show the drives, change none
  char unknown[48] = {};  // the first word it does not take, or ""
};

// The line KELVARO.COM shows with a command line it does not take.
extern const char kDosUsage[];

// Reads the `count` words of the command line into `options`.
void ReadDosOptions(int count, const char* const* words, DosOptions& options);

// Splits a DOS command tail at spaces and tabs, in place, and reads its
// words. `tail` holds its `length` characters (without the count byte before
// them) and room for one more; it ends early at a carriage return.
void ReadDosCommandTail(char* tail, int length, DosOptions& options);

}  // namespace kelvaro::dos
