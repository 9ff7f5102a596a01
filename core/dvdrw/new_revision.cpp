#include "core/dvdrw/new_revision.h"

#include <cstdio>
#include <cstring>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/catalogue_tables.h"
#include "core/drive/drive_data.h"
#include "core/drive/show_inq.h"
#include "core/dvdrw/image_values.h"
#include "core/edition/edition_hooks.h"
#include "core/run/run_state.h"

namespace kelvaro {

namespace {

bool ReportsImageRevision() {
  return std::memcmp(gDrive.gInq + 32, gImage.fNrmlVer, 4) == 0;
}

// The drive reports the date its firmware carries: the part's own text, with
// whatever separators it has, or the same day in the form the edition reads
// and the firmware check compares.
bool ReportsImageDate() {
  return std::memcmp(gDrive.gInq + 37, gImage.fNrmlDate, sizeof gImage.fNrmlDate) == 0 ||
         InquiryDate(gDrive.gInq) == gImage.gFileDate;
}

}  // namespace

bool RunsImageVersion() {
  // A release may replace firmware of the same revision and an older date:
  // only both tell that the drive booted the image.
  return ReportsImageRevision() && ReportsImageDate();
}

void PrintOtherFirmware() {
  // A drive can reject a complete image and boot what it had before; only
  // the revision and date it reports tell.
  const bool japanese = gRun.gCodePage == 932;
  const char* drive_revision = reinterpret_cast<const char*>(gDrive.gInq + 32);
  char line[192];
  if (!ReportsImageRevision()) {
    const char* format = japanese ? JapaneseNamedText("other-firmware") : nullptr;
    std::snprintf(line, sizeof line,
                  format != nullptr ? format
                                    : "\nThe drive reports revision %.4s, not %.4s: the firmware "
                                      "was not updated.",
                  drive_revision, gImage.fNrmlVer);
  } else {
    // The date as the drive gives it: yy/mm/dd, or yyyy/mm/dd.
    char drive_date[11] = {};
    std::memcpy(drive_date, gDrive.gInq + 37, gHooks->ShortDate(gDrive.gInq) ? 8 : 10);
    const char* format = japanese ? JapaneseNamedText("other-firmware-date") : nullptr;
    std::snprintf(line, sizeof line,
                  format != nullptr ? format
                                    : "\nThe drive reports revision %.4s of %s, not %.4s of %.8s: "
                                      "the firmware was not updated.",
                  drive_revision, drive_date, gImage.fNrmlVer, gImage.fNrmlDate);
  }
  PrintError(line);
}

}  // namespace kelvaro
