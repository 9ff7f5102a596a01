// The console and the message boxes of the edition that runs: where the
// program's lines go, how it asks, and which code page its texts are in.
#pragma once

#include <cstddef>

namespace kelvaro {

class Console {
 public:
  virtual void WriteConsole(const char* bytes, std::size_t length) = 0;
  // A line that reports an error or a warning: on the console, unless the
  // edition has a stream of its own for them (standard error).
  virtual void WriteErrorText(const char* bytes, std::size_t length) {
    WriteConsole(bytes, length);
  }
  // A modal box without owner window; returns the button pressed (1 OK,
  // 2 Cancel, 6 Yes, 7 No).
  virtual int MessageBox(const char* text, const char* caption, unsigned flags) = 0;
  virtual int GetOemCodePage() = 0;

 protected:
  // Never destroyed through this interface: the edition owns it.
  ~Console() = default;
};

}  // namespace kelvaro
