/*
 * Puts the DVD-RW checks' findings back to unknown: gRwMode to -1 and the rest to zero.
 */
#include "core/drive/drive_state.h"

namespace kelvaro {

void ResetDvdrwDriveState() {
  gDrive.gRwMode = -1;
  gDrive.gVer = 0;
  gDrive.gFwDate = 0;
  gDrive.gHwRev = 0;
  gDrive.gKrnlUpg = 0;
  gDrive.gReqUpg = 0;
  gDrive.gPatch = 0;
}

}  // namespace kelvaro
