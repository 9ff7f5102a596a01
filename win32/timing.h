// Millisecond timing over the multimedia timer, run at its finest period.
#pragma once

#include <cstdint>

namespace kelvaro::win32 {

class Win32Api;

// These set kelvaro::gRun.startTime, gRun.lapTime and gRun.stopTime.
void GetStartTime(Win32Api& api);
std::uint32_t ReportTime(Win32Api& api);
void EndTime(Win32Api& api);
// Waits `ms` milliseconds: returns after at least `ms` on the clock, and
// within about a millisecond more. Sleeps through all but the last
// millisecond or two.
void WaitTime(Win32Api& api, long ms);

void ResetTiming();

}  // namespace kelvaro::win32
