/*
 * One flag, gRun.gChanging, marks the window: BeginDriveUpdate clears it, BeginChanging sets it
 * once and holds interruptions, and EndDriveUpdate releases them and clears it.
 */
#include "core/run/drive_window.h"

#include "core/edition/edition_hooks.h"
#include "core/run/run_state.h"

namespace kelvaro {

bool BeginChanging() {
  if (gRun.gChanging) return true;  // a retry of the same drive: still inside
  if (!gHooks->MayChangeDrive()) return false;
  gRun.gChanging = true;
  gHooks->HoldInterruptions();
  return true;
}

bool DriveWasChanged() {
  return gRun.gChanging;
}

void BeginDriveUpdate() {
  gRun.gChanging = false;
}

DriveOutcome EndDriveUpdate(DriveOutcome outcome) {
  const bool changed = gRun.gChanging;
  if (changed) gHooks->ReleaseInterruptions();
  gRun.gChanging = false;
  if (outcome == DriveOutcome::kUpdated || outcome == DriveOutcome::kStoppedRun) return outcome;
  // Example: kRefused after BeginChanging passed becomes kFailed; kDeclined with the window never
  // opened stays kDeclined.
  return changed ? DriveOutcome::kFailed : outcome;
}

void ResetDriveWindow() {
  gRun.gChanging = false;
}

}  // namespace kelvaro
