/*
 * Sets the Windows platform flags back to zero, so IntelOnAspi answers false until start-up sets
 * them again.
 */
#include "win32/platform_flags.h"

namespace kelvaro::win32 {

void ResetPlatformFlags() {
  gWin32.gIf = 0;
  gWin32.gIntel = 0;
  gWin32.gIEEE = 0;
  gWin32.gAutoIns = 0;
}

}  // namespace kelvaro::win32
