// The memory and string functions of the DOS program, which has no C library:
// the same results as memcpy, memmove, memset, memcmp, memchr and strlen.
// Written as plain loops, which the 386 runs well enough for the sizes the
// program moves (at most 32 KiB at a time).
#pragma once

#include <cstddef>

namespace kelvaro::freestanding {

void* CopyBytes(void* dst, const void* src, std::size_t n);
void* MoveBytes(void* dst, const void* src, std::size_t n);
void* FillBytes(void* dst, int value, std::size_t n);
int CompareBytes(const void* a, const void* b, std::size_t n);
const void* FindByte(const void* bytes, int value, std::size_t n);
std::size_t TextLength(const char* text);

}  // namespace kelvaro::freestanding
