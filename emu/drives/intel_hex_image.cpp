/*
 * Builds a flat ROM image from Intel HEX text, one line at a time. DecodeRecord turns a line into
 * its bytes and rejects it unless its length and checksum agree. ReadRomHexLeniently skips
 * rejected lines and places each data record against a base address that the extended-address
 * records set. The image grows to the highest data address written, filled with FFh, and reading
 * stops at the end record.
 */
#include "emu/drives/intel_hex_image.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace kelvaro::emu {
namespace {

// Addresses the image may reach; data beyond is dropped so that a stray
// extended address does not ask for gigabytes.
constexpr std::uint64_t kImageLimit = 64u << 20;

std::optional<std::uint8_t> HexDigit(std::uint8_t c) {
  // Both letter cases are accepted; any other byte makes the whole record invalid.
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
  return std::nullopt;
}

// The bytes of one ":..." record line, checked against its length and
// checksum.
std::optional<Bytes> DecodeRecord(const Bytes& text, std::size_t begin, std::size_t end) {
  // Trailing CR, spaces and tabs are stripped, so CRLF files and padded lines still decode.
  while (end > begin && (text[end - 1] == '\r' || text[end - 1] == ' ' || text[end - 1] == '\t')) {
    --end;
  }
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  // The characters after the colon must come in pairs, one pair per byte.
  if (begin == end || text[begin] != ':' || (end - begin - 1) % 2 != 0) return std::nullopt;
  Bytes record;
  for (std::size_t i = begin + 1; i < end; i += 2) {
    const auto high = HexDigit(text[i]);
    const auto low = HexDigit(text[i + 1]);
    if (!high || !low) return std::nullopt;
    record.push_back(static_cast<std::uint8_t>(*high << 4 | *low));
  }
  // A record is count, two address bytes, type, count data bytes and a checksum, so count + 5
  // bytes in all: ":0100000041BE" gives 5 bytes with count 1.
  if (record.size() < 5 || record.size() != record[0] + 5u) return std::nullopt;
  std::uint8_t sum = 0;
  for (std::uint8_t b : record) sum = static_cast<std::uint8_t>(sum + b);
  // The checksum makes all bytes sum to zero modulo 256: 01+00+00+00+41 is 42h, and adding BEh
  // gives 100h, whose low byte is 0.
  if (sum != 0) return std::nullopt;
  return record;
}

}  // namespace

Bytes ReadRomHexLeniently(const Bytes& text) {
  Bytes image;
  std::uint64_t base = 0;
  // A last line without a newline still decodes: find returns the text's end, and begin then moves
  // past it and ends the loop.
  for (std::size_t begin = 0; begin < text.size();) {
    const auto newline = std::find(text.begin() + static_cast<std::ptrdiff_t>(begin), text.end(),
                                   static_cast<std::uint8_t>('\n'));
    const auto end = static_cast<std::size_t>(newline - text.begin());
    const auto record = DecodeRecord(text, begin, end);
    // begin moves past the newline before the record is judged, so a skipped line never stalls the
    // loop.
    begin = end + 1;
    if (!record) continue;

    const std::size_t count = (*record)[0];
    const std::uint32_t address = static_cast<std::uint32_t>((*record)[1]) << 8 | (*record)[2];
    const std::uint8_t type = (*record)[3];
    const std::uint8_t* data = record->data() + 4;
    if (type == 0x00) {
      for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t at = base + address + i;
        // Bytes at or above 64 MiB are dropped, and the rest of that record goes with them.
        if (at >= kImageLimit) break;
        // Bytes no record covers, including gaps below a later address, stay FFh.
        if (image.size() <= at) image.resize(static_cast<std::size_t>(at) + 1, 0xFF);
        image[static_cast<std::size_t>(at)] = data[i];
      }
    } else if (type == 0x01) {
      // Everything after the end record is ignored, even valid data.
      break;
    } else if (type == 0x02 && count == 2) {
      // The segment base is the value times 16: data 12h 34h gives base 12340h.
      base = (static_cast<std::uint64_t>(data[0]) << 8 | data[1]) << 4;
    } else if (type == 0x04 && count == 2) {
      // The linear base is the value times 65536: data 00h 01h gives base 10000h, so a data
      // address of 0010h then lands at 10010h.
      base = (static_cast<std::uint64_t>(data[0]) << 8 | data[1]) << 16;
    }
  }
  return image;
}

}  // namespace kelvaro::emu
