// The DOS program's own formatter, date reader and memory functions, against
// the host's C library: every format the program's texts use, cut to every
// buffer size, and the dates its inquiry data holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dos/freestanding/memory_functions.h"
#include "dos/freestanding/text_format.h"
#include "dos/freestanding/text_scan.h"

namespace kelvaro::freestanding {
namespace {

// Gathers the arguments into a va_list so FormatText can be called with exactly the argument list
// given to std::snprintf, and passes its result back unchanged.
int Format(char* out, std::size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = FormatText(out, size, format, args);
  va_end(args);
  return n;
}

// The same bridge for ScanText, so each scan can sit beside std::sscanf with identical arguments.
int Scan(const char* text, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = ScanText(text, format, args);
  va_end(args);
  return n;
}

// Formats with both, into every buffer size from 0 to the whole text and one
// more, and compares the bytes written and the results.
#define EXPECT_FORMATS_AS_LIBC(format, ...)                                            \
  do {                                                                                 \
    char want[256];                                                                    \
    const int want_n = std::snprintf(want, sizeof want, format, __VA_ARGS__);          \
    for (std::size_t size = 0; size <= static_cast<std::size_t>(want_n) + 1; ++size) { \
      char a[256], b[256];                                                             \
      std::memset(a, 0x5A, sizeof a);                                                  \
      std::memset(b, 0x5A, sizeof b);                                                  \
      const int na = std::snprintf(a, size, format, __VA_ARGS__);                      \
      const int nb = Format(b, size, format, __VA_ARGS__);                             \
      EXPECT_EQ(na, nb) << format << " size " << size;                                 \
      EXPECT_EQ(0, std::memcmp(a, b, sizeof a))                                        \
          << format << " size " << size << ": \"" << b << "\"";                        \
    }                                                                                  \
  } while (0)

TEST(FreestandingFormat, EveryConversionTheProgramUsesAsTheCLibrary) {
  EXPECT_FORMATS_AS_LIBC("\n/// Kelvaro Ver%1d.%02d%c\n", 2, 33, 'H');
  EXPECT_FORMATS_AS_LIBC("\nID = %d : %.8s %.16s %.4s %.10s", 3, "QUORLEN DVD",
                         "DVD-ROM QRR-716 xx", "1.06", "2005/10/20xyz");
  EXPECT_FORMATS_AS_LIBC("\rProcessing %d%%          ", 99);
  EXPECT_FORMATS_AS_LIBC("\nFailed to load binary normal file (offset=%06lxh).", 0x1F8000L);
  EXPECT_FORMATS_AS_LIBC("%06lx|%06lx|%lx", 0L, 0xFFFFFFFFL, 0x7FFFFFFFL);
  EXPECT_FORMATS_AS_LIBC("R5508771.%03x|%04x|%x|%X", 0x119u, 0xBEEFu, 0u, 0xABCDEFu);
  // A width is only a minimum: 0x100 under %02x still gives "100", and every cut buffer size must
  // end the text at the same byte.
  EXPECT_FORMATS_AS_LIBC("%02x - %02x - %02x", 2u, 0x3Au, 0x100u);
  EXPECT_FORMATS_AS_LIBC("%02d|%02ld|%lu|%u", 7, 5L, 4294967295UL, 4294967295u);
  // -2147483647 - 1 spells the lowest int without a literal that overflows, so the minus sign and
  // the largest magnitude are both checked.
  EXPECT_FORMATS_AS_LIBC("%d|%d|%d|%ld|%i", 0, -1, -2147483647 - 1, -12345L, 42);
  // -42 under %05d gives "-0042" with the zeros after the sign, 7 under %5.3d gives "  007", and a
  // zero precision with a zero value prints no digits at all.
  EXPECT_FORMATS_AS_LIBC("%5d|%-5d|%05d|%5.3d|%.0d|%.0x|", -42, 42, -42, 7, 0, 0u);
  // %8.2s cuts "xyz" to "xy" and pads it to eight, while %.0s drops its text entirely.
  EXPECT_FORMATS_AS_LIBC("%s|%10s|%-10s|%.3s|%8.2s|%.0s|%s", "file", "R5508771.119", "abc",
                         "abcdef", "xyz", "gone", "");
  EXPECT_FORMATS_AS_LIBC("%c|%3c|%-3c|", 'a', 'b', 'c');
  // The h flag converts before printing: 70000 shows as 4464 under %hd and %hu, and 0x12345 as
  // 2345 under %hx.
  EXPECT_FORMATS_AS_LIBC("%hd|%hu|%hx", 70000, 70000u, 0x12345u);
  EXPECT_FORMATS_AS_LIBC("%s", "no conversion at all, 100%% sure");
}

TEST(FreestandingFormat, AZeroCharacterIsWrittenAndAnEmptyFormatGivesAnEmptyText) {
  char out[8];
  std::memset(out, 'x', sizeof out);
  // %c with 0 writes a real zero byte, which the count of 3 includes, and the terminator follows
  // it.
  EXPECT_EQ(Format(out, sizeof out, "a%cb", 0), 3);
  EXPECT_EQ(0, std::memcmp(out, "a\0b\0", 4));
  EXPECT_EQ(Format(out, sizeof out, ""), 0);
  EXPECT_EQ(out[0], '\0');
  // With no buffer and size 0 nothing is written, yet the result is still the full length, 5
  // digits.
  EXPECT_EQ(Format(nullptr, 0, "%d", 12345), 5);
}

TEST(FreestandingScan, TheInquiryDatesAsTheCLibraryReadsThem) {
  const char* const texts[] = {
      "2005/10/20",     "2005/1/2",   "05/10/20", "1999/12/31xyz", "2005-10-20", "2005/", "",
      "  2005 / 10/20", "abcd/ef/01", "20051020", "2005/10/",      "0000/00/00", "   ",   "7/8/9"};
  for (const char* text : texts) {
    // The slots start at values no scan here stores, so a conversion that one side writes and the
    // other skips shows up in the memcmp.
    unsigned a[3] = {111, 222, 333}, b[3] = {111, 222, 333};
    // Widths cap each field: "20051020" yields 0x2005 and then fails the '/' for a count of 1,
    // while "" and "   " end before any conversion and return EOF.
    const int na = std::sscanf(text, "%04x/%02x/%02x", &a[0], &a[1], &a[2]);
    const int nb = Scan(text, "%04x/%02x/%02x", &b[0], &b[1], &b[2]);
    EXPECT_EQ(na, nb) << '"' << text << '"';
    EXPECT_EQ(0, std::memcmp(a, b, sizeof a)) << '"' << text << '"';
  }
  int d[2] = {0, 0}, e[2] = {0, 0};
  // Signs on both numbers, with the blank in the format skipping the space between them.
  EXPECT_EQ(std::sscanf("-12 +7", "%d %d", &d[0], &d[1]), Scan("-12 +7", "%d %d", &e[0], &e[1]));
  EXPECT_EQ(d[0], e[0]);
  EXPECT_EQ(d[1], e[1]);
  unsigned u = 0, v = 0;
  EXPECT_EQ(std::sscanf("50%", "%u%%", &u), Scan("50%", "%u%%", &v));
  EXPECT_EQ(u, v);
}

TEST(FreestandingMemory, TheSameBytesAndResultsAsTheCLibrary) {
  std::mt19937 random(7);
  for (std::size_t n : {0u, 1u, 2u, 3u, 31u, 32u, 33u, 4096u}) {
    // Eight spare bytes hold the copy one byte in and the moves by 3; the 0xEE fill makes any
    // write outside the range show in the whole-vector compares.
    std::vector<unsigned char> src(n + 8), a(n + 8, 0xEE), b(n + 8, 0xEE);
    for (auto& c : src) c = static_cast<unsigned char>(random());
    EXPECT_EQ(CopyBytes(b.data() + 1, src.data(), n), b.data() + 1);
    std::memcpy(a.data() + 1, src.data(), n);
    EXPECT_EQ(a, b);
    // memset cuts 0x1FF to its low byte, 0xFF, and FillBytes must do the same.
    std::memset(a.data(), 0x1FF, n);
    EXPECT_EQ(FillBytes(b.data(), 0x1FF, n), b.data());
    EXPECT_EQ(a, b);
    // Overlapping moves both ways.
    std::vector<unsigned char> c = src, d = src;
    std::memmove(c.data() + 3, c.data(), n);
    MoveBytes(d.data() + 3, d.data(), n);
    EXPECT_EQ(c, d);
    std::memmove(c.data(), c.data() + 3, n);
    MoveBytes(d.data(), d.data() + 3, n);
    EXPECT_EQ(c, d);
  }
  const unsigned char x[] = {1, 2, 3, 0x80, 5};
  const unsigned char y[] = {1, 2, 3, 0x7F, 5};
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  // Only signs are compared, since memcmp's magnitude is unspecified; bytes compare unsigned, so
  // 0x80 ranks above 0x7F.
  EXPECT_EQ(sign(CompareBytes(x, y, 5)), sign(std::memcmp(x, y, 5)));
  EXPECT_EQ(sign(CompareBytes(y, x, 5)), sign(std::memcmp(y, x, 5)));
  EXPECT_EQ(CompareBytes(x, y, 3), 0);
  EXPECT_EQ(FindByte(x, 0x80, 5), std::memchr(x, 0x80, 5));
  // The searched value is cut to a byte as well, so 0x180 finds the 0x80 at index 3.
  EXPECT_EQ(FindByte(x, 0x180, 5), std::memchr(x, 0x180, 5));
  // 5 sits at index 4, just outside the first 4 bytes searched.
  EXPECT_EQ(FindByte(x, 5, 4), nullptr);
  EXPECT_EQ(TextLength(""), 0u);
  EXPECT_EQ(TextLength("R5508771.119"), std::strlen("R5508771.119"));
}

}  // namespace
}  // namespace kelvaro::freestanding
