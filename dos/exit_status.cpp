#include "dos/exit_status.h"

namespace kelvaro::dos {

// Nothing interrupts a DOS run and no drive is chosen on its command line:
// every other end is a failure.
int ExitStatusOf(const RunOutcome& outcome) {
  return outcome.end == RunEnd::kDrivesDone || outcome.end == RunEnd::kListed ? 0 : 1;
}

}  // namespace kelvaro::dos
