#include "core/run/drive_window.h"

#include "core/edition/edition_hooks.h"

namespace kelvaro {
namespace {

// The current drive's window is open.
bool gChanging = false;
// The current drive was found on the release's firmware.
bool gCurrent = false;

}  // namespace

bool BeginChanging() {
  if (gChanging) return true;  // a retry of the same drive: still inside
  if (!gHooks->MayChangeDrive()) return false;
  gChanging = true;
  gHooks->HoldInterruptions();
  return true;
}

bool DriveWasChanged() {
  return gChanging;
}

void NoteDriveCurrent() {
  gCurrent = true;
}

void BeginDriveUpdate() {
  gChanging = false;
  gCurrent = false;
}

DriveOutcome EndDriveUpdate(int result) {
  const bool changed = gChanging;
  if (changed) gHooks->ReleaseInterruptions();
  gChanging = false;
  if (result == kResultUpdated) return DriveOutcome::kUpdated;
  if (result == kResultStopRun) return DriveOutcome::kStoppedRun;
  if (changed) return DriveOutcome::kFailed;
  return gCurrent ? DriveOutcome::kCurrent : DriveOutcome::kUnchanged;
}

void ResetDriveWindow() {
  gChanging = false;
  gCurrent = false;
}

}  // namespace kelvaro
