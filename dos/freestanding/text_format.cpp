/*
 * Formats printf-style text into a bounded buffer, as vsnprintf does for the conversions it knows.
 * FormatText walks the format and copies ordinary characters into an Output. It parses each '%'
 * into a Conversion (flags, width, precision, length), takes the argument with va_arg and hands it
 * to PutInteger or PutText. Output writes only while a place remains for the terminating zero but
 * counts every character, so Finish returns the full length even when the text was cut.
 */
#include "dos/freestanding/text_format.h"

namespace kelvaro::freestanding {
namespace {

// Collects the output, counting what does not fit.
class Output {
 public:
  // A null `out` makes the formatter only measure, since Put and Finish then write nothing.
  Output(char* out, std::size_t size) : out_(out), size_(size) {}
  void Put(char c) {
    // `length_ + 1 < size_` keeps the last place for the terminator: with size 4 only indices 0 to
    // 2 are written, while length_ goes on counting.
    if (out_ != nullptr && length_ + 1 < size_) out_[length_] = c;
    ++length_;
  }
  void Repeat(char c, int times) {
    for (int i = 0; i < times; ++i) Put(c);
  }
  int Finish() {
    // The zero goes right after the text, or into the last place when the text was cut: "hello"
    // with size 4 leaves "hel" and a zero at index 3, and returns 5.
    if (out_ != nullptr && size_ > 0) out_[length_ < size_ ? length_ : size_ - 1] = '\0';
    return static_cast<int>(length_);
  }

 private:
  char* out_;
  std::size_t size_;
  std::size_t length_ = 0;
};

struct Conversion {
  bool left = false;  // '-'
  bool zero = false;  // '0'
  int width = 0;
  int precision = -1;  // none
  char length = 0;     // 'l', 'h' or none
};

int ReadNumber(const char*& p) {
  int n = 0;
  while (*p >= '0' && *p <= '9') n = n * 10 + (*p++ - '0');
  return n;
}

// Digits of `value` in `base`, least significant first; returns their count.
// The value is an unsigned long: 32 bits in the DOS program, so the division
// needs no helper from a run-time library there.
int Digits(unsigned long value, unsigned base, bool upper, char (&digits)[24]) {
  const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  int n = 0;
  do {
    digits[n++] = set[value % base];
    value /= base;
  } while (value != 0);
  return n;
}

// Example: "%05d" of -42 gives count 2, no precision zeros, body 3 and pad 2, and zero_pad puts
// the pad after the sign: "-0042". "%8.3x" of 31 gives digits "1f", one precision zero, body 3 and
// pad 5: "     01f".
void PutInteger(Output& out, const Conversion& conversion, unsigned long magnitude, bool negative,
                unsigned base, bool upper) {
  char digits[24];
  int count = Digits(magnitude, base, upper, digits);
  // A precision gives the least number of digits; precision 0 prints 0 as nothing.
  if (conversion.precision == 0 && magnitude == 0) count = 0;
  const int zeros = conversion.precision > count ? conversion.precision - count : 0;
  const int body = count + zeros + (negative ? 1 : 0);
  const int pad = conversion.width > body ? conversion.width - body : 0;
  // A precision or the '-' flag turns '0' padding off, as in printf.
  const bool zero_pad = conversion.zero && !conversion.left && conversion.precision < 0;
  if (!conversion.left && !zero_pad) out.Repeat(' ', pad);
  if (negative) out.Put('-');
  if (zero_pad) out.Repeat('0', pad);
  out.Repeat('0', zeros);
  while (count > 0) out.Put(digits[--count]);
  if (conversion.left) out.Repeat(' ', pad);
}

void PutText(Output& out, const Conversion& conversion, const char* text) {
  if (text == nullptr) text = "(null)";
  int n = 0;
  while (text[n] != '\0' && (conversion.precision < 0 || n < conversion.precision)) ++n;
  const int pad = conversion.width > n ? conversion.width - n : 0;
  if (!conversion.left) out.Repeat(' ', pad);
  for (int i = 0; i < n; ++i) out.Put(text[i]);
  if (conversion.left) out.Repeat(' ', pad);
}

}  // namespace

int FormatText(char* out_buffer, std::size_t size, const char* format, std::va_list args) {
  Output out(out_buffer, size);
  const char* p = format;
  while (*p != '\0') {
    if (*p != '%') {
      out.Put(*p++);
      continue;
    }
    const char* start = p++;
    Conversion conversion;
    for (;; ++p) {
      if (*p == '-') {
        conversion.left = true;
      } else if (*p == '0') {
        conversion.zero = true;
      } else {
        break;
      }
    }
    // The width is 0 when no digits follow the flags.
    conversion.width = ReadNumber(p);
    if (*p == '.') {
      ++p;
      conversion.precision = ReadNumber(p);
    }
    if (*p == 'l' || *p == 'h') conversion.length = *p++;
    switch (*p) {
      case 'd':
      case 'i': {
        // 'h' arguments arrive promoted to int and are cut back to short here: "%hd" of 70000
        // prints 4464.
        long value = conversion.length == 'l' ? va_arg(args, long) : va_arg(args, int);
        if (conversion.length == 'h') value = static_cast<short>(value);
        // Negating in unsigned arithmetic also handles the most negative long, whose magnitude
        // does not fit a long.
        const unsigned long magnitude =
            value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
        PutInteger(out, conversion, magnitude, value < 0, 10, false);
        break;
      }
      case 'u':
      case 'x':
      case 'X': {
        unsigned long value =
            conversion.length == 'l' ? va_arg(args, unsigned long) : va_arg(args, unsigned);
        if (conversion.length == 'h') value = static_cast<unsigned short>(value);
        PutInteger(out, conversion, value, false, *p == 'u' ? 10 : 16, *p == 'X');
        break;
      }
      case 'c': {
        const Conversion plain{conversion.left, false, conversion.width, -1, 0};
        const char text[2] = {static_cast<char>(va_arg(args, int)), '\0'};
        // PutText would stop at the zero character and print nothing, so the zero is written and
        // counted here with the same padding: "%3c" of 0 gives two spaces and a zero byte.
        if (text[0] == '\0') {
          // A zero character is output as it is.
          if (!plain.left) out.Repeat(' ', plain.width > 1 ? plain.width - 1 : 0);
          out.Put('\0');
          if (plain.left) out.Repeat(' ', plain.width > 1 ? plain.width - 1 : 0);
        } else {
          PutText(out, plain, text);
        }
        break;
      }
      case 's':
        PutText(out, conversion, va_arg(args, const char*));
        break;
      case '%':
        out.Put('%');
        break;
      default:
        // Not a conversion the program uses: shown as written.
        while (start != p && *start != '\0') out.Put(*start++);
        // The '%' and everything read after it are copied, so "%5q" comes out as "%5q"; a format
        // that ends inside a conversion ends the text there.
        if (*p == '\0') return out.Finish();
        out.Put(*p);
        break;
    }
    ++p;
  }
  return out.Finish();
}

}  // namespace kelvaro::freestanding
