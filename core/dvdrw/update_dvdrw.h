// The update of one DVD-RW drive, the current drive gDevId.
#pragma once

#include "core/run/drive_outcome.h"

namespace kelvaro {

DriveOutcome UpdateDvdrw();

// The checks of UpdateDvdrw on the current drive, in a look-only run: nothing
// is asked and nothing sent that changes the drive. Returns what an update
// would come to (kUpdated, kCurrent, kRefused or kStoppedRun); with kUpdated
// `to` holds the version the drive would get.
DriveOutcome LookAtDvdrw(char (&to)[5]);

}  // namespace kelvaro
