// What one drive's update came to, from its update procedure to the run's
// tally and the edition's report; and, in a look-only run, what the checks
// say an update would come to.
#pragma once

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

// A step of an update procedure that gave `code`, not 0: -1 ends the run,
// any other number ends only this drive's update, as `otherwise`.
constexpr DriveOutcome OutcomeOfFailedStep(int code, DriveOutcome otherwise) {
  return code == -1 ? DriveOutcome::kStoppedRun : otherwise;
}

}  // namespace kelvaro
