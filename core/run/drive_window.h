// The time in which a drive is being changed: from the first command that
// alters it (the switch to its kernel, the update mode, or a piece sent to a
// drive already in its kernel) until its update procedure returns. Inside it
// the edition holds what would end the program half-way (an interruption, a
// closed terminal) and keeps the computer awake; before it, the edition may
// still refuse to change the drive (a battery running low).
#pragma once

#include "core/run/drive_outcome.h"

namespace kelvaro {

// Called by the update procedures right before the first command that
// changes the drive. False when the edition refuses to change it now (it has
// said why): the procedure then leaves the drive as it is and returns
// DriveOutcome::kSkipped.
bool BeginChanging();

// Whether the current drive was changed (BeginChanging passed) since its
// update began.
bool DriveWasChanged();

// The run's bookkeeping around one drive's update procedure: the window is
// opened by the procedure and closed here. `outcome` is the procedure's; a
// drive it did not update after it was changed has failed.
void BeginDriveUpdate();
DriveOutcome EndDriveUpdate(DriveOutcome outcome);

void ResetDriveWindow();

}  // namespace kelvaro
