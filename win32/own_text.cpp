/*
 * Picks a line's wording: the named Japanese text when the code page is 932 and the table has it,
 * else the English given.
 */
#include "win32/own_text.h"

#include "core/catalogue/catalogue_tables.h"
#include "core/run/run_state.h"

namespace kelvaro::win32 {
namespace {

constexpr int kJapaneseCodePage = 932;

}  // namespace

const char* OwnText(const char* name, const char* english) {
  const char* japanese = gRun.gCodePage == kJapaneseCodePage ? JapaneseNamedText(name) : nullptr;
  return japanese != nullptr ? japanese : english;
}

}  // namespace kelvaro::win32
