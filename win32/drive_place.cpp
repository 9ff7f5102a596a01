/*
 * Formats a drive table entry as --list and --drive name it: adapter and target when gIf is 1,
 * else its letter; an index outside the table gives an empty text.
 */
#include "win32/drive_place.h"

#include <cstdio>

#include "core/command/request.h"
#include "win32/platform_flags.h"

namespace kelvaro::win32 {

DrivePlace PlaceOfDrive(int index) {
  DrivePlace place{};
  if (index < 0 || index >= kMaxDrives) return place;
  const DrvId& drive = gCmd.drvid[index];
  if (gWin32.gIf == 1) {
    std::snprintf(place.text, sizeof place.text, "ha%d:t%d", drive.HaId, drive.Target);
  } else {
    std::snprintf(place.text, sizeof place.text, "%c:", drive.Drive);
  }
  return place;
}

}  // namespace kelvaro::win32
