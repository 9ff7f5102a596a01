// KELVARO.COM's exit status, made of how its run ended.
#pragma once

#include "core/run/run_outcome.h"

namespace kelvaro::dos {

// 0 when every drive was taken through its update (or the drives were
// listed), else 1.
int ExitStatusOf(const RunOutcome& outcome);

}  // namespace kelvaro::dos
