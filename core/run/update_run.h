// The program's one update run: banner, language, definition, access layer,
// enumeration, the question for all drives, the drive loop and the summary.
#pragma once

namespace kelvaro {

// The program's main in either edition. gAccess and gHooks must be set.
// Returns the exit code: 0 when the drive loop ran to its end, 1 when the
// access layer could not start, no target was found or an update procedure
// stopped the run.
int RunUpdate();

// The run refuses the release on Windows 95/98/Me before the first drive.
bool RefusedOnWin9x();

// The start of every run, the update's and the listing's: the banner, the
// language, the definition and the access layer. False when the access
// layer could not start (it has said why).
bool StartRun();

// After a StartRun that returned true: the access layer started. False when
// it could not and the run goes on without a drive to offer (a buffer or the
// ASPI manager missing on Windows), which the update reports as message 28.
bool AccessStarted();

}  // namespace kelvaro
