/*
 * Counts commands whose CDB starts with the spec's prefix, and whose buffer offset equals the
 * spec's offset when one is set, and fires once on the nth of them.
 */
#include "emu/interrupt_trigger.h"

#include <algorithm>

namespace kelvaro::emu {

InterruptTrigger::InterruptTrigger(const std::optional<InterruptSpec>& spec) : spec_(spec) {}

bool InterruptTrigger::After(const std::uint8_t* cdb, std::size_t cdb_length) {
  if (!spec_ || fired_ || cdb_length < spec_->cdb_prefix.size()) return false;
  if (!std::equal(spec_->cdb_prefix.begin(), spec_->cdb_prefix.end(), cdb)) return false;
  // The buffer offset of READ BUFFER and WRITE BUFFER: bytes 3 to 5.
  if (spec_->offset &&
      (cdb_length < 6 || (static_cast<std::uint32_t>(cdb[3]) << 16 |
                          static_cast<std::uint32_t>(cdb[4]) << 8 | cdb[5]) != *spec_->offset)) {
    return false;
  }
  // The count reaches nth only once, and after firing fired_ stops all further counting.
  if (++matched_ != spec_->nth) return false;
  fired_ = true;
  return true;
}

}  // namespace kelvaro::emu
