// Facts about the Windows the program runs on, which the access layer's
// start-up finds and the Windows program's answers to the shared procedures
// take into account.
#pragma once

#include <cstdint>

#include "win32/win32_state.h"

namespace kelvaro::win32 {

// The Intel IDE driver behind ASPI (Windows 95/98/Me) needs its own pauses and
// progress lines.
inline bool IntelOnAspi() {
  return gWin32.gIntel != 0 && gWin32.gIf == 1;
}

void ResetPlatformFlags();

}  // namespace kelvaro::win32
