// The drives of a scenario as they stand at power-on: the final state of a
// run in which the program never reached them (it refused its command line,
// or ended before it opened a drive). The runners of the real programs give
// this when their drives, which are set up only once the program first
// reaches one, wrote no state of their own.
#pragma once

#include <vector>

#include "emu/drive_set.h"
#include "emu/run_record.h"
#include "emu/scenario/scenario.h"
#include "emu/virtual_clock.h"

namespace kelvaro::emu {

inline std::vector<DriveRecord> PowerOnStates(const Scenario& scenario) {
  VirtualClock clock;
  RunRecord record;
  const DriveSet drives(scenario, clock, record);
  return drives.States();
}

}  // namespace kelvaro::emu
