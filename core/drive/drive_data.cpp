/*
 * Defines the current drive record and zeroes the command replies and ChkInq's findings about
 * them.
 */
#include "core/drive/drive_data.h"

#include <cstring>

namespace kelvaro {

constinit Drive gDrive{};

void ResetDriveData() {
  std::memset(gDrive.gInq, 0, sizeof gDrive.gInq);
  std::memset(gDrive.gRwInfo, 0, sizeof gDrive.gRwInfo);
  std::memset(gDrive.gRgn, 0, sizeof gDrive.gRgn);
  gDrive.gCurVer = 0;
  gDrive.gKernel = 0;
  gDrive.gOemId = 0;
}

}  // namespace kelvaro
