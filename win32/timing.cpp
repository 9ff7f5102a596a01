#include "win32/timing.h"

#include "core/access/clock.h"
#include "win32/win32_api.h"
#include "win32/win32_state.h"

namespace kelvaro::win32 {

void GetStartTime(Win32Api& api) {
  // Ask for the finest period the timer grants, normally 1 ms.
  unsigned period = 1;
  while (api.timeBeginPeriod(period) != kTimerNoError) ++period;
  gWin32.gTmPeriod = period;
  gRun.startTime = api.timeGetTime();
}

std::uint32_t ReportTime(Win32Api& api) {
  gRun.lapTime = api.timeGetTime();
  return gRun.lapTime;
}

void EndTime(Win32Api& api) {
  gRun.stopTime = api.timeGetTime();
  api.timeEndPeriod(gWin32.gTmPeriod);
}

void WaitTime(Win32Api& api, long ms) {
  GetStartTime(api);
  // Compare elapsed time, not clock readings, so that a wait across the
  // clock's wrap at 2^32 ms lasts as long as any other.
  const auto wait = static_cast<std::uint32_t>(ms);
  // Sleep for the bulk of the wait, so that minutes of re-flashing do not
  // keep a processor busy, and spin on the clock for the rest: Sleep may
  // wake up to a timer period late, the clock is exact to the millisecond.
  const std::uint32_t spin = gWin32.gTmPeriod + 1;
  for (;;) {
    ReportTime(api);
    const std::uint32_t elapsed = gRun.lapTime - gRun.startTime;
    if (elapsed >= wait) break;
    if (wait - elapsed > spin) api.Sleep(wait - elapsed - spin);
  }
  EndTime(api);
}

void ResetTiming() {
  gWin32.gTmPeriod = 0;
}

}  // namespace kelvaro::win32
