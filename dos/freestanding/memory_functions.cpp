/*
 * Byte-by-byte versions of copying, moving, filling, comparing, searching and measuring memory,
 * for a build without the C library. Each walks the bytes with an index. Each returns what its C
 * library counterpart returns: the destination, a sign, a pointer or nullptr, or a length.
 */
#include "dos/freestanding/memory_functions.h"

// Built with -fno-tree-loop-distribute-patterns: the compiler must not turn
// these loops back into calls of the functions they implement.

namespace kelvaro::freestanding {

void* CopyBytes(void* dst, const void* src, std::size_t n) {
  auto* d = static_cast<unsigned char*>(dst);
  const auto* s = static_cast<const unsigned char*>(src);
  for (std::size_t i = 0; i < n; ++i) d[i] = s[i];
  return dst;
}

void* MoveBytes(void* dst, const void* src, std::size_t n) {
  auto* d = static_cast<unsigned char*>(dst);
  const auto* s = static_cast<const unsigned char*>(src);
  // Copies forwards when the destination lies below the source and backwards otherwise, so
  // overlapping ranges move intact. Moving 4 bytes up by 2 writes d[3] first, before s[3] is
  // overwritten.
  if (d < s) {
    for (std::size_t i = 0; i < n; ++i) d[i] = s[i];
  } else {
    for (std::size_t i = n; i > 0; --i) d[i - 1] = s[i - 1];
  }
  return dst;
}

void* FillBytes(void* dst, int value, std::size_t n) {
  auto* d = static_cast<unsigned char*>(dst);
  // Only the low 8 bits of value are stored; 0x141 fills with 0x41.
  for (std::size_t i = 0; i < n; ++i) d[i] = static_cast<unsigned char>(value);
  return dst;
}

int CompareBytes(const void* a, const void* b, std::size_t n) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  for (std::size_t i = 0; i < n; ++i) {
    // Bytes compare as unsigned, so 0x80 sorts above 0x7F. The result is only -1, 0 or 1.
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  }
  return 0;
}

const void* FindByte(const void* bytes, int value, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] == static_cast<unsigned char>(value)) return p + i;
  }
  return nullptr;
}

std::size_t TextLength(const char* text) {
  std::size_t n = 0;
  while (text[n] != '\0') ++n;
  return n;
}

}  // namespace kelvaro::freestanding
