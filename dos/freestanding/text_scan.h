// The scanf-style reader of the DOS program, which has no C library: the
// integer conversions the program reads dates with (%x, %d, %u, each with
// an optional width, into an unsigned or int), white space and literal
// characters. Its results equal the C library's vsscanf for those.
#pragma once

#include <cstdarg>

namespace kelvaro::freestanding {

// As vsscanf: the number of values stored, or -1 when the text ended before
// the first conversion.
int ScanText(const char* text, const char* format, std::va_list args);

}  // namespace kelvaro::freestanding
