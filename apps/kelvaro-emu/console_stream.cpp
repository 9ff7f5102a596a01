/*
 * Carries the emulated program's console, standard error and message boxes to kelvaro-emu's own
 * streams, flushing after each write. In UTF-8 mode, console bytes are decoded from the run's code
 * page. Under code page 932, a lead byte whose trail byte comes in the next write waits in
 * pending_ until the next Console call, a Box or Finish.
 */
#include "apps/kelvaro-emu/console_stream.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "emu/report/console_view.h"
#include "emu/report/text_decoding.h"

namespace kelvaro::emu {
namespace {

// Shift_JIS lead-byte ranges; a byte in them takes the byte after it as its trail.
bool IsCp932Lead(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// The locale's character set as the C library's environment names it.
bool LocaleIsUtf8() {
  // The first variable that is set and non-empty decides alone: LC_ALL unset, LC_CTYPE=C and
  // LANG=en_US.UTF-8 gives false.
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    return std::strstr(value, "UTF-8") != nullptr || std::strstr(value, "utf8") != nullptr ||
           std::strstr(value, "utf-8") != nullptr || std::strstr(value, "UTF8") != nullptr;
  }
  return false;
}

}  // namespace

ConsoleEncoding AutomaticConsoleEncoding() {
  return isatty(STDOUT_FILENO) != 0 && LocaleIsUtf8() ? ConsoleEncoding::kUtf8
                                                      : ConsoleEncoding::kBytes;
}

ConsoleStream::ConsoleStream(std::FILE* out, ConsoleEncoding encoding, unsigned codepage)
    : out_(out), encoding_(encoding), codepage_(codepage) {}

void ConsoleStream::Put(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), out_);
  std::fflush(out_);
}

void ConsoleStream::Errors(const char* bytes, std::size_t length) {
  // Flushing standard output first keeps both streams in the order the program wrote them when
  // they share a terminal.
  std::fflush(out_);
  std::fwrite(bytes, 1, length, stderr);
  std::fflush(stderr);
}

void ConsoleStream::Console(const char* bytes, std::size_t length) {
  if (encoding_ == ConsoleEncoding::kBytes) {
    Put(std::string(bytes, length));
    return;
  }
  std::string text = pending_ + std::string(bytes, length);
  pending_.clear();
  if (codepage_ == 932 && !text.empty()) {
    // Hold back a lead byte at the end: its trail byte is in the next write.
    std::size_t i = 0;
    while (i < text.size()) i += IsCp932Lead(static_cast<unsigned char>(text[i])) ? 2 : 1;
    // The walk steps over each lead byte and its trail, so it overshoots only when the last byte
    // is an unpaired lead: for 82 A0 82 it goes 0, 2, 4 > 3 and holds the final 82.
    if (i > text.size()) {
      pending_ = text.substr(text.size() - 1);
      text.pop_back();
    }
  }
  Put(DecodeConsoleText(text, codepage_));
}

void ConsoleStream::Box(const BoxRecord& box) {
  // A held lead byte is decoded on its own here, so console text written before the box stays
  // before it.
  Finish();
  if (encoding_ == ConsoleEncoding::kBytes) {
    Put(DrawBox(box));
    return;
  }
  // Only a copy is decoded; the caller's record keeps the program's bytes.
  BoxRecord shown = box;
  shown.caption = DecodeConsoleText(box.caption, codepage_);
  shown.text = DecodeConsoleText(box.text, codepage_);
  Put(DrawBox(shown));
}

void ConsoleStream::Finish() {
  if (pending_.empty()) return;
  Put(DecodeConsoleText(pending_, codepage_));
  pending_.clear();
}

}  // namespace kelvaro::emu
