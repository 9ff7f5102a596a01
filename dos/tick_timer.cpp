#include "dos/tick_timer.h"

namespace kelvaro::dos {

constinit TickTimer gTimer{};

namespace {

constexpr std::uint16_t kPicMask = 0x21;
constexpr std::uint16_t kPicCommand = 0x20;
constexpr std::uint8_t kEndOfInterrupt = 0x20;
constexpr std::uint16_t kTimerCommand = 0x43;
constexpr std::uint16_t kTimerChannel0 = 0x40;
constexpr std::uint8_t kChannel0Mode3 = 0x36;  // channel 0, low then high byte, square wave
constexpr int kTimerVector = 8;

void ProgramTimer(std::uint16_t divisor) {
  gDos.gPc->Out8(kTimerCommand, kChannel0Mode3);
  gDos.gPc->Out8(kTimerChannel0, static_cast<std::uint8_t>(divisor & 0xFF));
  gDos.gPc->Out8(kTimerChannel0, static_cast<std::uint8_t>(divisor >> 8));
}

}  // namespace

void TickHandler() {
  gTimer.time_count = gTimer.time_count + 1;
  gTimer.clock_count = gTimer.clock_count + 1;
  gTimer.run_ticks = gTimer.run_ticks + 1;
  if (gTimer.clock_count == kTicksPerBiosTick) {
    // The BIOS keeps its time of day from its own handler, which also ends
    // the interrupt: a second end-of-interrupt would end another one still
    // in service.
    gTimer.clock_count = 0;
    gTimer.gBiosTimer();
    return;
  }
  gDos.gPc->Out8(kPicCommand, kEndOfInterrupt);
}

void SetTmrHndr() {
  gTimer.gBiosTimer = gDos.gPc->GetVector(kTimerVector);
  gDos.gPc->SetVector(kTimerVector, TickHandler);
  gDos.gPc->Out8(kPicMask, static_cast<std::uint8_t>(gDos.gPc->In8(kPicMask) & ~0x01));
  ProgramTimer(kFastDivisor);
}

void RestoreTmrHndr() {
  ProgramTimer(0);  // 65536: the BIOS rate
  gDos.gPc->SetVector(kTimerVector, gTimer.gBiosTimer);
}

InterruptHandler SavedBiosHandler() {
  return gTimer.gBiosTimer;
}

void DosGetStartTime() {
  gTimer.time_count = 0;
}
std::uint32_t DosReportTime() {
  return gTimer.time_count;
}

void DosWaitTime(long ms) {
  gTimer.time_count = 0;
  while (gTimer.time_count < static_cast<std::uint32_t>(ms)) gDos.gPc->Idle();
}

void ResetTickTimer() {
  gTimer.time_count = 0;
  gTimer.clock_count = 0;
  gTimer.run_ticks = 0;
  gTimer.gBiosTimer = nullptr;
}

}  // namespace kelvaro::dos
