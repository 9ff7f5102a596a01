// The time in which a drive is being changed: from the first command that
// alters it (the switch to its kernel, the update mode, or a piece sent to a
// drive already in its kernel) until its update procedure returns. Inside it
// the edition holds what would end the program half-way (an interruption, a
// closed terminal) and keeps the computer awake; before it, the edition may
// still refuse to change the drive (a battery running low).
#pragma once

namespace kelvaro {

// What one drive's update came to.
enum class DriveOutcome {
  kUpdated,    // the drive runs the release's firmware now
  kCurrent,    // it already did: nothing was sent
  kUnchanged,  // not updated and not touched: declined, refused by a check
  kFailed,     // the update was started and did not end on the new firmware
  kStoppedRun  // a failure that ends the run (the drive may or may not be touched)
};

// Called by the update procedures right before the first command that
// changes the drive. False when the edition refuses to change it now (it has
// said why): the procedure then leaves the drive as it is and returns its
// "not updated" result.
bool BeginChanging();

// Whether the current drive was changed (BeginChanging passed) since its
// update began.
bool DriveWasChanged();

// The checks found the current drive already on the release's firmware.
void NoteDriveCurrent();

// What an update procedure returns to the run: updated, a failure that ends
// the run, or any other value for a drive left not updated.
inline constexpr int kResultUpdated = 0;
inline constexpr int kResultStopRun = -1;

// The run's bookkeeping around one drive's update procedure: the window is
// opened by the procedure and closed here; `result` is the procedure's.
void BeginDriveUpdate();
DriveOutcome EndDriveUpdate(int result);

void ResetDriveWindow();

}  // namespace kelvaro
