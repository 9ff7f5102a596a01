// The Linux program's exit status, made of how its run ended (the statuses
// are in linux/options.h and the README).
#pragma once

#include "core/run/run_outcome.h"

namespace kelvaro::linux_edition {

int ExitStatusOf(const RunOutcome& outcome);

}  // namespace kelvaro::linux_edition
