#include "core/run/drive_window.h"

#include "core/edition/edition_hooks.h"

namespace kelvaro {
namespace {

// The current drive's window is open.
bool gChanging = false;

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

void BeginDriveUpdate() {
  gChanging = false;
}

DriveOutcome EndDriveUpdate(DriveOutcome outcome) {
  const bool changed = gChanging;
  if (changed) gHooks->ReleaseInterruptions();
  gChanging = false;
  if (outcome == DriveOutcome::kUpdated || outcome == DriveOutcome::kStoppedRun) return outcome;
  return changed ? DriveOutcome::kFailed : outcome;
}

void ResetDriveWindow() {
  gChanging = false;
}

}  // namespace kelvaro
