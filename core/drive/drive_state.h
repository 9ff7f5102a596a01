// What the drive checks of both families learn about the current drive.
#pragma once

#include "core/drive/drive_data.h"

namespace kelvaro {

void ResetDvdrwDriveState();

}  // namespace kelvaro
