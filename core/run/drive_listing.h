// The look-only run (--list): every drive the enumeration sees, what it is,
// the definition row that applies to it and what an update would do, found
// with reading commands only.
#pragma once

#include "core/run/run_outcome.h"

namespace kelvaro {

// The program's main when it only looks. gAccess and gHooks must be set.
// Ends kListed, kNoAccess when the access layer could not start (said as the
// update run says it), or kChosenDriveMissing.
RunOutcome RunListing();

}  // namespace kelvaro
