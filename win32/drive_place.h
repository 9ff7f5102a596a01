// How kelvaro.exe names a drive in its own lines: by its letter on the
// pass-through ("D:"), by its ASPI host adapter and target on Windows 95, 98
// and Me ("ha0:t1"), as --list and --drive name it.
#pragma once

namespace kelvaro::win32 {

struct DrivePlace {
  char text[16];
};

// The place of the `index`-th drive of the drive table.
DrivePlace PlaceOfDrive(int index);

}  // namespace kelvaro::win32
