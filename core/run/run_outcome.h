// How an update run or a listing ended, kept as a value until the edition's
// entry turns it into the program's exit status (each edition its own way).
#pragma once

namespace kelvaro {

enum class RunEnd : unsigned char {
  kDrivesDone,          // the drive loop ran to its end
  kListed,              // the listing showed every drive it found
  kNoAccess,            // the access layer could not start (it has said why)
  kNoTarget,            // no drive the release applies to was found
  kRefusedOnWin9x,      // the release is not updated on Windows 95/98/Me
  kChosenDriveMissing,  // no drive answered at the place the command line names
  kDriveStoppedRun,     // a drive's failure ended the run
  kInterrupted          // an interruption held while a drive was changed ended the run
};

// Kept small: the DOS program returns it up its one small stack.
struct RunOutcome {
  RunEnd end;
  unsigned char signal;  // kInterrupted: the signal that ended the run
  bool some_failed;      // a drive was started and not ended on the new firmware
  bool some_unchanged;   // a drive was declined, refused or skipped
};

}  // namespace kelvaro
