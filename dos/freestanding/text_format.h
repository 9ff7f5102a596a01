// The printf-style formatter of the DOS program, which has no C library: the
// conversions the program's texts use (d i u x X c s %), with the flags '-'
// and '0', a width, a precision and the length 'l' or 'h'. Its results equal
// the C library's vsnprintf for those; anything else is copied as written.
#pragma once

#include <cstdarg>
#include <cstddef>

namespace kelvaro::freestanding {

// As vsnprintf: writes at most size - 1 characters and a terminating zero
// (nothing when size is 0) and returns the length the whole text has.
int FormatText(char* out, std::size_t size, const char* format, std::va_list args);

}  // namespace kelvaro::freestanding
