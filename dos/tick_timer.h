// The millisecond clock of the DOS edition: the PC's timer reprogrammed to
// about 971 Hz, its interrupt counting ticks, and the BIOS clock kept going.
#pragma once

#include <cstdint>

#include "dos/pc_hardware.h"

namespace kelvaro::dos {

// The clock's counts, which the timer interrupt's handler (TickHandler)
// reads and advances on every tick while the program waits on them.
struct TickTimer {
  // Ticks since the clock was restarted (~1 ms each). The interrupt
  // advances it; volatile, since a wait loop reads it again each time round.
  volatile std::uint32_t time_count = 0;
  // Ticks since the BIOS handler was last called. The interrupt reads it to
  // know when the BIOS's own tick is due.
  volatile std::uint32_t clock_count = 0;
  // Ticks since the clock was set up, never restarted: the command trace's
  // durations. The interrupt advances it.
  volatile std::uint32_t run_ticks = 0;
  // The BIOS's handler, as SetTmrHndr found it. The interrupt reads it to
  // call the BIOS every kTicksPerBiosTick ticks.
  InterruptHandler gBiosTimer = nullptr;
};

// The clock outlives every call: the interrupt counts into it between the
// program's calls from SetTmrHndr to RestoreTmrHndr.
extern TickTimer gTimer;

// The divisor that gives ticks of about 1.03 ms.
inline constexpr std::uint16_t kFastDivisor = 0x04CD;
// The BIOS handler is called every this many fast ticks, about its own 55 ms.
inline constexpr std::uint32_t kTicksPerBiosTick = 53;

void SetTmrHndr();
void RestoreTmrHndr();
// The handler installed on interrupt 8.
void TickHandler();
// The BIOS's handler, as SetTmrHndr found it.
InterruptHandler SavedBiosHandler();

void DosGetStartTime();
std::uint32_t DosReportTime();
void DosWaitTime(long ms);

void ResetTickTimer();

}  // namespace kelvaro::dos
