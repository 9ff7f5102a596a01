// State of the one run: how many drives were found, which one is being worked
// on, how many were updated, the language of the system, and the clock
// readings of the timing services.
#pragma once

#include <cstdint>

#include "core/version.h"

namespace kelvaro {

struct Run {
  int gAllAuto = 1;    // 1: update every target without a question per drive
  int gDevn{};         // number of target drives found by enumeration
  int gDevId{};        // current drive number, 0 .. gDevn - 1
  int gComplete{};     // drives updated in this run
  int gCodePage{};     // OEM code page of the system; 932 selects Japanese
  int gStartResult{};  // what the access layer's start gave

  // The current drive's window is open: a command that changes it was sent
  // and its update has not ended.
  bool gChanging{};

  // Clock readings of the timing services, in ms: GetStartTime sets
  // startTime, ReportTime lapTime, EndTime stopTime.
  std::uint32_t startTime{};
  std::uint32_t lapTime{};
  std::uint32_t stopTime{};
};

// The run in progress. It outlives every call of the run: its steps read
// which drive is current, and the edition's signal and console handlers ask
// whether a drive's window is open while the run goes on.
extern Run gRun;

void ResetRunState();

}  // namespace kelvaro
