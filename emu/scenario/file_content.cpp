/*
 * Builds deterministic synthetic file contents for scenarios. A xorshift byte stream serves as
 * filler, and text or byte fields are written over it at fixed offsets. The file also encodes an
 * image as Intel HEX and decodes Base64. MakeDvdrwPart and MakeImage both start from
 * PseudoRandomBytes, so the same size and seed always give the same bytes. IntelHexSize computes
 * the exact length MakeIntelHex produces, and MakeIntelHex uses it to reserve its output once.
 */
#include "emu/scenario/file_content.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kelvaro::emu {

Bytes PseudoRandomBytes(std::size_t size, std::uint32_t seed) {
  Bytes out(size);
  // Xorshift keeps a zero state at zero forever, so seed 0 is run as seed 1. Each byte is the low
  // eight bits of the next state.
  std::uint32_t x = seed != 0 ? seed : 1;
  for (auto& b : out) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<std::uint8_t>(x & 0xFF);
  }
  return out;
}

namespace {

void PutPadded(Bytes& out, std::size_t offset, const std::string& text, std::size_t width) {
  // Text is left-aligned, padded with spaces and cut to width, and nothing is written past the
  // buffer's end: "AB" with width 4 writes "AB  ".
  for (std::size_t i = 0; i < width && offset + i < out.size(); ++i) {
    out[offset + i] = static_cast<std::uint8_t>(i < text.size() ? text[i] : ' ');
  }
}

}  // namespace

Bytes MakeDvdrwPart(const DvdrwPartSpec& spec) {
  Bytes out = PseudoRandomBytes(spec.size, spec.seed);
  PutPadded(out, 0x060, spec.model, 24);
  PutPadded(out, 0x090, spec.version, 8);
  PutPadded(out, 0x0B0, spec.hw, 8);
  PutPadded(out, 0x0D0, spec.kernel_oem, 8);
  PutPadded(out, 0x0F0, spec.normal_oem, 8);
  PutPadded(out, 0x110, spec.letter, 1);
  PutPadded(out, 0x130, spec.date, 8);
  PutPadded(out, 0x150, spec.kernel_version, 4);
  return out;
}

Bytes MakeImage(std::uint32_t size, std::uint32_t seed,
                const std::map<std::uint32_t, Bytes>& fields) {
  Bytes out = PseudoRandomBytes(size, seed);
  // The map visits offsets in ascending order, so where fields overlap, the one at the later
  // offset overwrites. Bytes past the image size are dropped.
  for (const auto& [offset, bytes] : fields) {
    for (std::size_t i = 0; i < bytes.size() && offset + i < out.size(); ++i) {
      out[offset + i] = bytes[i];
    }
  }
  return out;
}

namespace {

constexpr std::size_t kSegment = 0x10000;
// The frame is 1 + 2 + 4 + 2 + 2 + 2 = 13 characters for a record with no data, and each data byte
// adds two hex digits.
constexpr std::size_t kRecordFrame = 13;  // ':', count, address, type, checksum, CR LF

void AppendByte(Bytes& text, unsigned value, unsigned& sum) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  text.push_back(static_cast<std::uint8_t>(kDigits[(value >> 4) & 0xF]));
  text.push_back(static_cast<std::uint8_t>(kDigits[value & 0xF]));
  sum += value;
}

void AppendRecord(Bytes& text, unsigned count, unsigned address, unsigned type,
                  const std::uint8_t* data) {
  unsigned sum = 0;
  text.push_back(':');
  AppendByte(text, count, sum);
  AppendByte(text, (address >> 8) & 0xFF, sum);
  AppendByte(text, address & 0xFF, sum);
  AppendByte(text, type, sum);
  for (unsigned i = 0; i < count; ++i) AppendByte(text, data[i], sum);
  unsigned ignored = 0;
  // The checksum is the two's complement of the byte sum, so all bytes of the record add to zero
  // mod 256. For example, the end record sums to 1 and gets FF, giving ":00000001FF". Passing
  // `ignored` keeps the checksum out of its own sum.
  AppendByte(text, (0x100 - (sum & 0xFF)) & 0xFF, ignored);
  text.push_back('\r');
  text.push_back('\n');
}

}  // namespace

std::uint64_t IntelHexSize(std::uint64_t image_size, int record_bytes) {
  const auto step = static_cast<std::uint64_t>(record_bytes);
  std::uint64_t size = kRecordFrame;  // the end record
  for (std::uint64_t offset = 0; offset < image_size; offset += kSegment) {
    const std::uint64_t in_segment = std::min<std::uint64_t>(kSegment, image_size - offset);
    const std::uint64_t records = (in_segment + step - 1) / step;
    // The type 02 record carries two data bytes, which take four hex digits. For example, 16 bytes
    // at 16 per record give 13 + 17 + 13 + 32 = 75 characters.
    size += kRecordFrame + 4;  // the type 02 record
    size += records * kRecordFrame + in_segment * 2;
  }
  return size;
}

Bytes MakeIntelHex(const Bytes& image, int record_bytes) {
  Bytes text;
  text.reserve(static_cast<std::size_t>(IntelHexSize(image.size(), record_bytes)));
  // record_bytes must be at least 1; with 0 no record takes any bytes and the offset never
  // advances.
  const std::size_t step = static_cast<std::size_t>(record_bytes);
  for (std::size_t offset = 0; offset < image.size();) {
    if (offset % kSegment == 0) {
      // The extended segment address is the offset counted in 16-byte paragraphs. Offset 0x10000
      // writes segment 0x1000, and the data records after it restart their 16-bit addresses at 0.
      const auto segment = static_cast<unsigned>(offset >> 4);
      const std::uint8_t value[2] = {static_cast<std::uint8_t>(segment >> 8),
                                     static_cast<std::uint8_t>(segment & 0xFF)};
      AppendRecord(text, 2, 0, 2, value);
    }
    // A record never crosses a 64 KiB segment.
    const std::size_t segment_end = (offset / kSegment + 1) * kSegment;
    const std::size_t n = std::min({step, image.size() - offset, segment_end - offset});
    AppendRecord(text, static_cast<unsigned>(n), static_cast<unsigned>(offset & 0xFFFF), 0,
                 image.data() + offset);
    offset += n;
  }
  AppendRecord(text, 0, 0, 1, nullptr);
  return text;
}

bool DecodeBase64(const std::string& text, Bytes& out) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  out.clear();
  std::uint32_t bits = 0;
  int nbits = 0;
  std::size_t padding = 0;
  for (char c : text) {
    if (c == '\n' || c == '\r' || c == ' ') continue;
    if (c == '=') {
      ++padding;
      continue;
    }
    if (padding != 0) return false;  // data after padding
    const char* p = std::strchr(kAlphabet, c);
    // strchr also matches the alphabet's terminating NUL, so a NUL character has to be rejected
    // explicitly.
    if (p == nullptr || c == 0) return false;
    bits = (bits << 6) | static_cast<std::uint32_t>(p - kAlphabet);
    nbits += 6;
    // Each character adds six bits, and a byte is emitted whenever eight are pending. For example,
    // "TWE=" yields 0x4D and 0x61, and its two leftover bits are dropped.
    if (nbits >= 8) {
      nbits -= 8;
      out.push_back(static_cast<std::uint8_t>((bits >> nbits) & 0xFF));
    }
  }
  // Whitespace is ignored, data after '=' has already failed above, and more than two '='
  // characters fail here.
  return padding <= 2;
}

}  // namespace kelvaro::emu
