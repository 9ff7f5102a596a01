// SHA-256 of a byte string, as lowercase hex.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kelvaro {

// 64 hex digits and the terminating zero.
inline constexpr std::size_t kSha256HexSize = 65;

std::string Sha256Hex(const std::uint8_t* bytes, std::size_t size);
// The same into a fixed buffer, for the DOS program, which has no heap.
void Sha256HexTo(const std::uint8_t* bytes, std::size_t size, char (&hex)[kSha256HexSize]);

}  // namespace kelvaro
