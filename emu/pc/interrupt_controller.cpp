/*
 * Follows IRQ 0 in three flags: each tick sets the request, TakeTimerInterrupt turns it into
 * in-service when it is unmasked and not already in service, and an end-of-interrupt clears
 * in-service so the next tick can pass.
 */
#include "emu/pc/interrupt_controller.h"

namespace kelvaro::emu {
namespace {

constexpr std::uint8_t kEndOfInterrupt = 0x20;  // the interrupt in service, whichever it is
constexpr std::uint8_t kEndOfIrq0 = 0x60;       // naming IRQ 0
constexpr std::uint8_t kOcw3Mask = 0x18;        // bits 4 and 3: 01 marks an OCW3
constexpr std::uint8_t kOcw3 = 0x08;

}  // namespace

void InterruptController::WriteCommand(std::uint8_t value) {
  if (value == kEndOfInterrupt || value == kEndOfIrq0) {
    if (!in_service_) ++stray_eois_;
    in_service_ = false;
    return;
  }
  // An OCW3 with bit 1 set picks what a read returns: 0Bh picks in-service and 0Ah picks request.
  if ((value & kOcw3Mask) == kOcw3 && (value & 0x02) != 0) read_in_service_ = (value & 0x01) != 0;
}

std::uint8_t InterruptController::ReadCommand() const {
  return read_in_service_ ? (in_service_ ? 1 : 0) : (requested_ ? 1 : 0);
}

bool InterruptController::TakeTimerInterrupt() {
  if (!requested_ || !TimerCanArrive()) return false;
  requested_ = false;
  in_service_ = true;
  return true;
}

}  // namespace kelvaro::emu
