// kelvaro-emu's standard output while the run goes on: the program's console
// as it writes it, each message box drawn where it opened, flushed at once so
// a long run shows its progress live.
#pragma once

#include <cstdio>
#include <string>

#include "emu/console_listener.h"

namespace kelvaro::emu {

enum class ConsoleEncoding {
  kBytes,  // the program's bytes unchanged (code page 932 on a Japanese system)
  kUtf8,   // decoded as the report's "console" is, for a UTF-8 terminal
};

// The encoding `--console=auto` picks: UTF-8 when standard output is a
// terminal whose locale is UTF-8.
ConsoleEncoding AutomaticConsoleEncoding();

class ConsoleStream final : public ConsoleListener {
 public:
  ConsoleStream(std::FILE* out, ConsoleEncoding encoding, unsigned codepage);
  void Console(const char* bytes, std::size_t length) override;
  // The Linux program's standard error goes to kelvaro-emu's, unchanged (it
  // is UTF-8 already).
  void Errors(const char* bytes, std::size_t length) override;
  void Box(const BoxRecord& box) override;
  // Writes a double-byte lead byte still waiting for its trail byte.
  void Finish();

 private:
  void Put(const std::string& text);

  std::FILE* out_;
  ConsoleEncoding encoding_;
  unsigned codepage_;
  std::string pending_;  // a code page 932 lead byte whose trail byte comes with the next write
};

}  // namespace kelvaro::emu
