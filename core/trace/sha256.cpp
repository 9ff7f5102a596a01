// SHA-256: the fingerprint of long data in a command trace, of the firmware
// an emulated drive holds, and of the image files checked against the
// release's.
#include <array>
#include <cstdint>
#include <string>

#include "core/trace/sha256.h"

namespace kelvaro {
namespace {

constexpr std::array<std::uint32_t, 64> kRoundConstants = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr std::uint32_t RotateRight(std::uint32_t x, int n) {
  return (x >> n) | (x << (32 - n));
}

// The message schedule is kept as a window of its last 16 words rather than
// all 64: the DOS program's stack is small.
void CompressBlock(std::uint32_t (&h)[8], const std::uint8_t* block) {
  std::uint32_t w[16];
  for (std::size_t i = 0; i < 16; ++i) {
    w[i] = static_cast<std::uint32_t>(block[4 * i]) << 24 |
           static_cast<std::uint32_t>(block[4 * i + 1]) << 16 |
           static_cast<std::uint32_t>(block[4 * i + 2]) << 8 |
           static_cast<std::uint32_t>(block[4 * i + 3]);
  }
  std::uint32_t v[8];
  for (std::size_t i = 0; i < 8; ++i) v[i] = h[i];
  for (std::size_t i = 0; i < 64; ++i) {
    if (i >= 16) {
      const std::uint32_t w15 = w[(i - 15) & 15];
      const std::uint32_t w2 = w[(i - 2) & 15];
      const std::uint32_t s0 = RotateRight(w15, 7) ^ RotateRight(w15, 18) ^ (w15 >> 3);
      const std::uint32_t s1 = RotateRight(w2, 17) ^ RotateRight(w2, 19) ^ (w2 >> 10);
      w[i & 15] += s0 + w[(i - 7) & 15] + s1;
    }
    const std::uint32_t s1 = RotateRight(v[4], 6) ^ RotateRight(v[4], 11) ^ RotateRight(v[4], 25);
    const std::uint32_t choose = (v[4] & v[5]) ^ (~v[4] & v[6]);
    const std::uint32_t t1 = v[7] + s1 + choose + kRoundConstants[i] + w[i & 15];
    const std::uint32_t s0 = RotateRight(v[0], 2) ^ RotateRight(v[0], 13) ^ RotateRight(v[0], 22);
    const std::uint32_t majority = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
    const std::uint32_t t2 = s0 + majority;
    for (std::size_t j = 7; j > 0; --j) v[j] = v[j - 1];
    v[4] += t1;
    v[0] = t1 + t2;
  }
  for (std::size_t i = 0; i < 8; ++i) h[i] += v[i];
}

}  // namespace

Sha256::Sha256()
    : state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
             0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {}

void Sha256::Add(const std::uint8_t* bytes, std::size_t size) {
  length_ += static_cast<std::uint32_t>(size);
  for (; size > 0; --size) {
    block_[in_block_++] = *bytes++;
    if (in_block_ == sizeof block_) {
      CompressBlock(state_, block_);
      in_block_ = 0;
    }
  }
}

void Sha256::Finish(std::uint8_t (&digest)[kSha256Size]) {
  // The 80h marker, zeros, and the message length in bits: one or two blocks
  // depending on how much of the last block the tail fills.
  // The length in bits as two 32-bit halves: no 64-bit shifts in 16-bit code.
  const std::uint32_t high = length_ >> 29;
  const std::uint32_t low = length_ << 3;
  static constexpr std::uint8_t kMarker = 0x80;
  static constexpr std::uint8_t kZero = 0;
  Add(&kMarker, 1);
  while (in_block_ != 56) Add(&kZero, 1);
  std::uint8_t length[8];
  for (std::size_t i = 0; i < 4; ++i) {
    length[i] = static_cast<std::uint8_t>(high >> (24 - 8 * i));
    length[4 + i] = static_cast<std::uint8_t>(low >> (24 - 8 * i));
  }
  Add(length, sizeof length);
  for (std::size_t i = 0; i < kSha256Size; ++i) {
    digest[i] = static_cast<std::uint8_t>(state_[i / 4] >> (24 - 8 * (i % 4)));
  }
}

void Sha256ToHex(const std::uint8_t (&digest)[kSha256Size], char (&hex)[kSha256HexSize]) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (std::size_t i = 0; i < kSha256Size; ++i) {
    hex[2 * i] = kDigits[digest[i] >> 4];
    hex[2 * i + 1] = kDigits[digest[i] & 0xF];
  }
  hex[2 * kSha256Size] = '\0';
}

void Sha256HexTo(const std::uint8_t* bytes, std::size_t size, char (&hex)[kSha256HexSize]) {
  Sha256 sha;
  sha.Add(bytes, size);
  // The digest goes into the second half of `hex` and is spread into digits
  // from the front: each pair written lies at or before the byte it comes
  // from. No second buffer: the DOS program's trace runs on a small stack.
  auto* digest = reinterpret_cast<std::uint8_t(*)[kSha256Size]>(hex + kSha256Size);
  sha.Finish(*digest);
  Sha256ToHex(*digest, hex);
}

std::string Sha256Hex(const std::uint8_t* bytes, std::size_t size) {
  char hex[kSha256HexSize];
  Sha256HexTo(bytes, size, hex);
  return hex;
}

}  // namespace kelvaro
