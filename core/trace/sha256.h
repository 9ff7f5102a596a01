// SHA-256 of a byte string, as lowercase hex.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kelvaro {

std::string Sha256Hex(const std::uint8_t* bytes, std::size_t size);

}  // namespace kelvaro
