// When the scenario's interruption comes: right after the n-th command that
// matches it has reached a drive, once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "emu/scenario/scenario.h"

namespace kelvaro::emu {

class InterruptTrigger {
 public:
  explicit InterruptTrigger(const std::optional<InterruptSpec>& spec);

  // Counts a command a drive received; true when the interruption follows it.
  bool After(const std::uint8_t* cdb, std::size_t cdb_length);

  // The interruption, or null when the scenario has none.
  const InterruptSpec* spec() const { return spec_ ? &*spec_ : nullptr; }

 private:
  std::optional<InterruptSpec> spec_;
  int matched_ = 0;
  bool fired_ = false;
};

}  // namespace kelvaro::emu
