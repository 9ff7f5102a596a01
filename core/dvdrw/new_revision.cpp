#include "core/dvdrw/new_revision.h"

#include <cstdio>
#include <cstring>

#include "core/access_layer.h"
#include "core/catalogue/catalogue.h"
#include "core/catalogue/catalogue_tables.h"
#include "core/drive/drive_data.h"
#include "core/dvdrw/image_values.h"
#include "core/run/run_state.h"

namespace kelvaro {

bool RunsImageVersion() {
  return std::memcmp(gInq + 32, fNrmlVer, 4) == 0;
}

void PrintOtherFirmware() {
  // A drive can reject a complete image and boot what it had before; only
  // the revision it reports tells.
  const char* format = gCodePage == 932 ? JapaneseNamedText("other-firmware") : nullptr;
  char line[192];
  std::snprintf(line, sizeof line,
                format != nullptr ? format
                                  : "\nThe drive reports revision %.4s, not %.4s: the firmware "
                                    "was not updated.",
                reinterpret_cast<const char*>(gInq + 32), fNrmlVer);
  PrintError(line);
}

}  // namespace kelvaro
