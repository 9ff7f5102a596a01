// The update of one DVD-RW drive, the current drive gRun.gDevId.
#pragma once

#include <cstdint>

#include "core/run/drive_outcome.h"

namespace kelvaro {

// `timeout`: the time-out the drive's steps start on, for the commands that
// state none of their own (the edition's start value for the first drive,
// else what the drive before came to: step_timeouts.h); it is left at the
// one this drive's steps came to, for the next drive.
DriveOutcome UpdateDvdrw(std::uint32_t& timeout);

// The checks of UpdateDvdrw on the current drive, in a look-only run: nothing
// is asked and nothing sent that changes the drive. Returns what an update
// would come to (kUpdated, kCurrent, kRefused or kStoppedRun); with kUpdated
// `to` holds the version the drive would get.
DriveOutcome LookAtDvdrw(char (&to)[5], std::uint32_t& timeout);

}  // namespace kelvaro
