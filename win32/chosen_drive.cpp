#include "win32/chosen_drive.h"

#include <cstdio>
#include <cstring>

#include "core/catalogue/catalogue.h"
#include "core/run/program_options.h"
#include "win32/own_text.h"
#include "win32/platform_flags.h"
#include "win32/win32_state.h"

namespace kelvaro::win32 {

bool ProbesPlace(const char* place) {
  return gWin32.gOnlyPlace[0] == '\0' || std::strcmp(place, gWin32.gOnlyPlace) == 0;
}

bool EndIfChosenDriveMissing() {
  // Access to the drives that did not start looked for none: the run ends
  // as it does without --drive, with its own words.
  if (gWin32.gOnlyPlace[0] == '\0' || gWin32.gOnlyPlaceAnswered || gWin32.gStartUpResult != 0)
    return false;
  // A place of the other transport's kind is named for what it is.
  const bool aspi_place = gWin32.gOnlyPlace[0] == 'h';
  const char* format = nullptr;
  if (gWin32.gIf == 1 && !aspi_place) {
    format = OwnText("drive-not-found-aspi",
                     "\r\nkelvaro: no drive was found at %s; Windows 95, 98 and Me name the "
                     "drives by ASPI host adapter and target (--drive ha0:t1). No drive was "
                     "changed (kelvaro --list shows the drives).");
  } else if (gWin32.gIf == 0 && aspi_place) {
    format = OwnText("drive-not-found-letters",
                     "\r\nkelvaro: no drive was found at %s; this Windows names the drives by "
                     "their letters (--drive E:). No drive was changed (kelvaro --list shows the "
                     "drives).");
  } else {
    format = OwnText("drive-not-found",
                     "\r\nkelvaro: no drive was found at %s. No drive was changed (kelvaro "
                     "--list shows the drives).");
  }
  char line[400];
  std::snprintf(line, sizeof line, format, gWin32.gOnlyPlace);
  PrintError(line);
  return true;
}

}  // namespace kelvaro::win32
