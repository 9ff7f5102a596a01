// The update of one DVD-ROM drive, the current drive gDevId.
#pragma once

#include "core/run/drive_outcome.h"

namespace kelvaro {

DriveOutcome UpdateDvdrom();

// The checks of UpdateDvdrom on the current drive, reading only: what an
// update would come to (kUpdated, kCurrent, kRefused or kStoppedRun). The
// version it would get is gRevision.
DriveOutcome LookAtDvdrom();

}  // namespace kelvaro
