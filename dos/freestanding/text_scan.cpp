/*
 * Reads integers out of a text, as vsscanf does for %d, %u and %x. ScanText walks the format and
 * the text side by side. White space in the format skips any run of it in the text, and any other
 * character must match the text exactly. Each conversion skips leading white space, lets
 * ReadInteger take the digits, and stores the value through the next va_arg pointer.
 */
#include "dos/freestanding/text_scan.h"

namespace kelvaro::freestanding {
namespace {

bool IsSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

int DigitValue(char c, unsigned base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  return v >= 0 && static_cast<unsigned>(v) < base ? v : -1;
}

// Reads one integer of at most `width` characters (0: no limit). False when
// no digit was there.
bool ReadInteger(const char*& p, int width, unsigned base, unsigned long& value) {
  // -1 means no limit, since counting down from it never reaches 0. A width also counts the sign
  // and any "0x", so "%2x" on "1234" reads 0x12, which is 18.
  int left = width > 0 ? width : -1;
  bool negative = false;
  if (left != 0 && (*p == '-' || *p == '+')) {
    negative = *p == '-';
    ++p;
    --left;
  }
  // "0x" before a hexadecimal number belongs to it.
  if (base == 16 && left != 0 && left != 1 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
      DigitValue(p[2], 16) >= 0 && left != 2) {
    p += 2;
    left -= 2;
  }
  unsigned long v = 0;
  int digits = 0;
  while (left != 0 && DigitValue(*p, base) >= 0) {
    v = v * base + static_cast<unsigned long>(DigitValue(*p, base));
    ++p;
    --left;
    ++digits;
  }
  if (digits == 0) return false;
  // A minus sign negates in unsigned arithmetic, and %d's conversion to int turns it back, so "-5"
  // stores -5.
  value = negative ? 0ul - v : v;
  return true;
}

}  // namespace

int ScanText(const char* text, const char* format, std::va_list args) {
  const char* p = text;
  const char* f = format;
  int stored = 0;
  while (*f != '\0') {
    if (IsSpace(*f)) {
      while (IsSpace(*f)) ++f;
      while (IsSpace(*p)) ++p;
      continue;
    }
    // "%%" matches one '%' in the text, after any white space there.
    if (*f != '%' || f[1] == '%') {
      const char literal = *f == '%' ? *++f : *f;
      if (*f == '%') {
        while (IsSpace(*p)) ++p;
      }
      // A text that ends at a literal gives -1 before the first stored value, and the count after
      // it.
      if (*p == '\0') return stored == 0 ? -1 : stored;
      if (*p != literal) return stored;
      ++p;
      ++f;
      continue;
    }
    ++f;
    int width = 0;
    while (*f >= '0' && *f <= '9') width = width * 10 + (*f++ - '0');
    const char conversion = *f++;
    unsigned base = 10;
    if (conversion == 'x' || conversion == 'X') {
      base = 16;
    } else if (conversion != 'd' && conversion != 'u') {
      return stored;  // not a conversion this reader knows
    }
    while (IsSpace(*p)) ++p;
    if (*p == '\0') return stored == 0 ? -1 : stored;
    unsigned long value = 0;
    if (!ReadInteger(p, width, base, value)) return stored;
    if (conversion == 'd') {
      *va_arg(args, int*) = static_cast<int>(value);
    } else {
      *va_arg(args, unsigned*) = static_cast<unsigned>(value);
    }
    ++stored;
  }
  return stored;
}

}  // namespace kelvaro::freestanding
