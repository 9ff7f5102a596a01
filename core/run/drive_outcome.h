// What one drive's update came to, from its update procedure to the run's
// tally and the edition's report; and, in a look-only run, what the checks
// say an update would come to.
#pragma once

#include "core/command/command_result.h"

namespace kelvaro {

enum class DriveOutcome : unsigned char {
  kUpdated,    // the drive runs the release's firmware now (looking: it would be updated)
  kCurrent,    // it already did: nothing was sent
  kDeclined,   // the user answered No: nothing was sent
  kRefused,    // a check found the drive, its state or a file wrong: nothing was sent
  kSkipped,    // passed by without a check against it: no procedure for its family, or the
               // edition would not change it now (a battery running low)
  kFailed,     // the update was started and did not end on the new firmware
  kStoppedRun  // a failure that ends the run (the drive may or may not be touched)
};

// Not updated, and nothing was sent that changes the drive: declined,
// refused or skipped.
constexpr bool LeftUnchanged(DriveOutcome outcome) {
  return outcome == DriveOutcome::kDeclined || outcome == DriveOutcome::kRefused ||
         outcome == DriveOutcome::kSkipped;
}

// A command of an update procedure that failed: a failure that ends the run
// (the transport's rule, see CmdStatus) stops it; any other ends only this
// drive's update, as `otherwise`.
constexpr DriveOutcome OutcomeOfFailedCommand(CmdStatus status, DriveOutcome otherwise) {
  return EndsRun(status) ? DriveOutcome::kStoppedRun : otherwise;
}

// What a comparison of the drive's firmware with the image found.
enum class FirmwareCheck : unsigned char {
  kGoOn,     // the update may go ahead
  kCurrent,  // the drive already runs this firmware, or a newer one
  kRefused,  // the drive, its firmware or the image do not match (said)
};

}  // namespace kelvaro
