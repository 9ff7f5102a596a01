/*
 * Clears the header values that an earlier part load left in gImage.
 */
#include "core/dvdrw/image_values.h"

#include <cstring>

namespace kelvaro {

void ResetImageValues() {
  std::memset(gImage.fNrmlVer, 0, sizeof gImage.fNrmlVer);
  std::memset(gImage.fNrmlDate, 0, sizeof gImage.fNrmlDate);
  gImage.gFileDate = 0;
  gImage.fHwRev = 0;
}

}  // namespace kelvaro
