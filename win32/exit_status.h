// kelvaro.exe's exit status, made of how its run ended.
#pragma once

#include "core/run/run_outcome.h"

namespace kelvaro::win32 {

// 0 when every drive was taken through its update (or the drives were
// listed); 2 when --drive named a place where no drive answered; 128 + the
// signal of a Ctrl-C (130) or Ctrl-Break (149) that ended the run; else 1.
int ExitStatusOf(const RunOutcome& outcome);

}  // namespace kelvaro::win32
