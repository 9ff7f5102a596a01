// The program's one update run: banner, language, definition, access layer,
// enumeration, the question for all drives, the drive loop and the summary.
#pragma once

#include <cstdint>

#include "core/run/run_outcome.h"

namespace kelvaro {

// The program's main in every edition. gAccess and gHooks must be set.
// Returns how the run ended; the edition makes its exit status of it.
RunOutcome RunUpdate();

// The run refuses the release on Windows 95/98/Me before the first drive.
bool RefusedOnWin9x();

// The start of every run, the update's and the listing's: the banner, the
// language, the definition and the access layer. False when the access
// layer could not start (it has said why). `timeout` receives the time-out
// the first drive's checks run on (EditionHooks::StartTimeout).
bool StartRun(std::uint32_t& timeout);

// After a StartRun that returned true: the access layer started. False when
// it could not and the run goes on without a drive to offer (a buffer or the
// ASPI manager missing on Windows), which the update reports as message 28.
bool AccessStarted();

}  // namespace kelvaro
