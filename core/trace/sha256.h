// SHA-256: of a byte string as lowercase hex, or of a file taken piece by
// piece.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kelvaro {

// 64 hex digits and the terminating zero.
inline constexpr std::size_t kSha256HexSize = 65;
inline constexpr std::size_t kSha256Size = 32;

// A digest built from pieces of any length, one after the other.
class Sha256 {
 public:
  Sha256();
  void Add(const std::uint8_t* bytes, std::size_t size);
  // The digest of everything added; the object is used up.
  void Finish(std::uint8_t (&digest)[kSha256Size]);
  // How many bytes were added.
  std::uint32_t Length() const { return length_; }

 private:
  std::uint32_t state_[8];
  std::uint8_t block_[64];  // filled before it is read
  std::size_t in_block_ = 0;
  // Bytes added: a digest here is of at most 4 GiB (an image, a transfer).
  std::uint32_t length_ = 0;
};

std::string Sha256Hex(const std::uint8_t* bytes, std::size_t size);
// The same into a fixed buffer, for the DOS program, which has no heap.
void Sha256HexTo(const std::uint8_t* bytes, std::size_t size, char (&hex)[kSha256HexSize]);
// A digest as lowercase hex.
void Sha256ToHex(const std::uint8_t (&digest)[kSha256Size], char (&hex)[kSha256HexSize]);

}  // namespace kelvaro
