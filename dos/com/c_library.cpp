// The C library functions the compiled program calls, for a program that is
// linked with no C library: each is the project's freestanding version.
#include <cstdarg>
#include <cstddef>

#include "dos/freestanding/memory_functions.h"
#include "dos/freestanding/text_format.h"
#include "dos/freestanding/text_scan.h"

namespace fs = kelvaro::freestanding;

extern "C" {

void* memcpy(void* dst, const void* src, std::size_t n) {
  return fs::CopyBytes(dst, src, n);
}
void* memmove(void* dst, const void* src, std::size_t n) {
  return fs::MoveBytes(dst, src, n);
}
void* memset(void* dst, int value, std::size_t n) {
  return fs::FillBytes(dst, value, n);
}
int memcmp(const void* a, const void* b, std::size_t n) {
  return fs::CompareBytes(a, b, n);
}
void* memchr(const void* bytes, int value, std::size_t n) {
  return const_cast<void*>(fs::FindByte(bytes, value, n));
}
std::size_t strlen(const char* text) {
  return fs::TextLength(text);
}

int vsnprintf(char* out, std::size_t size, const char* format, va_list args) {
  return fs::FormatText(out, size, format, args);
}
int snprintf(char* out, std::size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = fs::FormatText(out, size, format, args);
  va_end(args);
  return n;
}

// The C library's headers name the C99 scanf functions so.
int __isoc99_sscanf(const char* text, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = fs::ScanText(text, format, args);
  va_end(args);
  return n;
}
int sscanf(const char* text, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = fs::ScanText(text, format, args);
  va_end(args);
  return n;
}

// A pure virtual function is never called: every object is complete.
void __cxa_pure_virtual() {
  for (;;) {
  }
}

}  // extern "C"

// Objects are never allocated on a heap here; the deleting destructors of
// classes with virtual destructors still name these.
void operator delete(void*) noexcept {}
void operator delete(void*, std::size_t) noexcept {}
