// One view of a failed command's sense: the sense-key byte, the additional
// sense code and its qualifier, read from fixed-format sense data once here
// instead of by byte offsets wherever a failure is judged.
#pragma once

#include <cstdint>

#include "core/command/request.h"

namespace kelvaro {

struct SenseView {
  std::uint8_t key;   // byte 2 as the drive sent it (the sense key with its flags)
  std::uint8_t asc;   // byte 12
  std::uint8_t ascq;  // byte 13
};

// The view of fixed-format sense data `sense` (at least 14 bytes).
inline SenseView ReadSense(const std::uint8_t* sense) {
  return {sense[2], sense[12], sense[13]};
}

// gCmd.gErr's packing of a view: key << 16 | ASC << 8 | ASCQ.
inline std::uint32_t PackSense(const SenseView& sense) {
  return static_cast<std::uint32_t>(sense.key) << 16 | static_cast<std::uint32_t>(sense.asc) << 8 |
         sense.ascq;
}

// The view of the last failed command's sense, as GetErrInfo packed it.
inline SenseView LastSense() {
  return {static_cast<std::uint8_t>(gCmd.gErr >> 16 & 0xFF),
          static_cast<std::uint8_t>(gCmd.gErr >> 8 & 0xFF),
          static_cast<std::uint8_t>(gCmd.gErr & 0xFF)};
}

}  // namespace kelvaro
