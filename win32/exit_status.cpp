/*
 * Maps how the run ended onto the exit status: finished or listed runs give 0, a missing --drive
 * place kExitBadArguments, an interruption 128 plus its signal, anything else 1.
 */
#include "win32/exit_status.h"

#include "core/run/program_options.h"

namespace kelvaro::win32 {

int ExitStatusOf(const RunOutcome& outcome) {
  switch (outcome.end) {
    case RunEnd::kDrivesDone:
    case RunEnd::kListed:
      return 0;
    case RunEnd::kChosenDriveMissing:
      return kExitBadArguments;
    case RunEnd::kInterrupted:
      return 128 + outcome.signal;
    case RunEnd::kNoAccess:
    case RunEnd::kNoTarget:
    case RunEnd::kRefusedOnWin9x:
    case RunEnd::kDriveStoppedRun:
      break;
  }
  return 1;
}

}  // namespace kelvaro::win32
