// What sets the DVD-RW models apart, in one table: the texts and time-outs of
// the mode switches and which steps and checks each model needs. Model codes
// come from the update definition, so every code has a row, known or not.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kelvaro {

struct DvdrwModel {
  int first;  // the codes this row covers, first .. last
  int last;
  // The 16-character model texts of the switch to the kernel and of the
  // switch back; nullptr sends 16 zero bytes.
  const char* kernel_switch_text;
  const char* normal_switch_text;
  // Time-out of the switch back, in ms; 0 leaves it to the platform's rule.
  std::uint32_t switch_back_timeout;
  // The drive re-flashes after the transfer ("Now internal re-flashing")
  // instead of rebooting at once.
  bool reflashes_after_transfer;
  // The hardware revision may change when the kernel part is written too.
  bool hardware_changes_with_kernel;
  // The drive may be updated with a ready disc inside.
  bool disc_may_stay;
  // The kernel is sent even when the drive already runs its version.
  bool kernel_always_sent;
  // The drive answers late after its re-flash: the inquiry that follows waits
  // and retries, ASPI polls the switch back, and IEEE 1394 or ASPI allow it
  // longer.
  bool answers_late_after_reflash;
  // Versions below 0.23 need the power turned off once after the update.
  bool power_off_below_023;
};

// The row of model code `model`.
const DvdrwModel& DvdrwModelOf(int model);

// Every row, in order of their codes.
extern const DvdrwModel kDvdrwModels[];
extern const std::size_t kDvdrwModelCount;

}  // namespace kelvaro
