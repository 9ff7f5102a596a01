// What the Windows and the Linux programs say and read alike: the catalogue
// in English, or in Japanese on code page 932, the transfer's progress lines
// and the forms of the inquiry data their drives give.
#pragma once

#include <cstdint>
#include <cstring>

namespace kelvaro {

// The format of catalogued message `code` in the console's language, or
// nullptr when it has none.
const char* CodePageText(int code);

// The progress line of the transfer at `percent`.
void PrintProgressLine(long percent);

// The lines that close a complete transfer; `reflashes` when the drive
// re-flashes before it reboots.
void PrintTransferComplete(bool reflashes);

// The running firmware's date is yy/mm/dd, told apart from yyyy/mm/dd by its
// separators.
inline bool SlashedShortDate(const std::uint8_t* inq) {
  return inq[39] == '/' && inq[42] == '/';
}

// The revision is a kernel's.
inline bool KernelRevisionIn(const std::uint8_t* inq) {
  return std::memcmp(inq + 32, "000", 3) == 0;
}

}  // namespace kelvaro
