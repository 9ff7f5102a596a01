// The update of one DVD-ROM drive, the current drive gRun.gDevId.
#pragma once

#include <cstdint>

#include "core/run/drive_outcome.h"

namespace kelvaro {

// `timeout`: the time-out the drive's steps start on, for the commands that
// state none of their own (the edition's start value for the first drive,
// else what the drive before came to: step_timeouts.h); it is left at the
// one this drive's steps came to, for the next drive.
DriveOutcome UpdateDvdrom(std::uint32_t& timeout);

// The checks of UpdateDvdrom on the current drive, reading only: what an
// update would come to (kUpdated, kCurrent, kRefused or kStoppedRun). The
// version it would get is gDrive.gRevision. `timeout` as UpdateDvdrom takes it.
DriveOutcome LookAtDvdrom(std::uint32_t& timeout);

}  // namespace kelvaro
