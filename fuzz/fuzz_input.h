// The bytes a fuzzer gives, taken from the front as a run needs them. Once
// they run out every value reads as 0, so any input is a whole run.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kelvaro::fuzz {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return at_ == size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint32_t Bytes16() { return static_cast<std::uint32_t>(Byte() << 8 | Byte()); }

  // The bytes left, all taken.
  const std::uint8_t* Rest(std::size_t& size) {
    size = size_ - at_;
    const std::uint8_t* rest = data_ + at_;
    at_ = size_;
    return rest;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace kelvaro::fuzz
