// The edition's millisecond clock: the timing services of the transfers and
// every wait of the procedures (emulated time in the tests).
#pragma once

#include <cstdint>

#include "core/run/run_state.h"

namespace kelvaro {

class Clock {
 public:
  // GetStartTime sets gRun.startTime, ReportTime sets and returns gRun.lapTime,
  // EndTime sets gRun.stopTime; WaitTime busy-waits, Sleep gives the processor
  // away.
  virtual void GetStartTime() = 0;
  virtual std::uint32_t ReportTime() = 0;
  virtual void EndTime() = 0;
  virtual void WaitTime(long ms) = 0;
  virtual void Sleep(std::uint32_t ms) = 0;

 protected:
  // Never destroyed through this interface: the edition owns it.
  ~Clock() = default;
};

// The clock readings of the timing services are the run's (gRun).

// The shared modules reach the bound clock through these.
void GetStartTime();
std::uint32_t ReportTime();
void EndTime();
void WaitTime(long ms);
void Sleep(std::uint32_t ms);

void ResetTimingState();

}  // namespace kelvaro
