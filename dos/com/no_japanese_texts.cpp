// The DOS program prints English only (its code page is never 932), so it
// carries no Japanese table: no Japanese text exists here.
#include "core/catalogue/catalogue_tables.h"

namespace kelvaro {

const char* JapaneseText(int) {
  return nullptr;
}
const char* JapaneseNamedText(const char*) {
  return nullptr;
}

}  // namespace kelvaro
