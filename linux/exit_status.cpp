#include "linux/exit_status.h"

#include "linux/linux_state.h"
#include "linux/options.h"

namespace kelvaro::linux_edition {

int ExitStatusOf(const RunOutcome& outcome) {
  switch (outcome.end) {
    case RunEnd::kListed:
      return kExitAllCurrent;
    case RunEnd::kChosenDriveMissing:
      return kExitUsage;
    case RunEnd::kInterrupted:
      return kExitSignalBase + outcome.signal;
    case RunEnd::kNoAccess:
    case RunEnd::kRefusedOnWin9x:
    case RunEnd::kDriveStoppedRun:
      return kExitFailed;
    case RunEnd::kNoTarget:
    case RunEnd::kDrivesDone:
      break;
  }
  if (outcome.some_failed) return kExitFailed;
  // A drive the update passed by (mounted, held by another program) was left
  // as it was too.
  if (outcome.some_unchanged || gLinuxRun.gNotTaken > 0) return kExitLeftUnchanged;
  return outcome.end == RunEnd::kNoTarget ? kExitNoDrive : kExitAllCurrent;
}

}  // namespace kelvaro::linux_edition
