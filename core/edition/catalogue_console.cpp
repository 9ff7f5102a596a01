/*
 * Picks the console's wording by code page, Japanese texts on code page 932 and the English table
 * otherwise, and prints the transfer's progress and closing lines through PrintText, falling back
 * to English where no Japanese text is found.
 */
#include "core/edition/catalogue_console.h"

#include <cstdio>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/catalogue_tables.h"
#include "core/catalogue/message_ids.h"
#include "core/run/run_state.h"

namespace kelvaro {
namespace {

constexpr int kJapaneseCodePage = 932;

}  // namespace

const char* CodePageText(int code) {
  return gRun.gCodePage == kJapaneseCodePage ? JapaneseText(code) : kEnglishTexts[code];
}

void PrintProgressLine(long percent) {
  char line[48];
  // The carriage return rewrites the same console line at each call, and the cast matches the %d
  // conversion.
  std::snprintf(line, sizeof line, "\rProcessing %d%%", static_cast<int>(percent));
  PrintText(line);
}

void PrintTransferComplete(bool reflashes) {
  const bool japanese = gRun.gCodePage == kJapaneseCodePage;
  char line[160];
  if (reflashes) {
    const char* format = japanese ? JapaneseNamedText("transfer-complete-reflashing") : nullptr;
    // The chosen text is used as a format with no arguments, so the English fallbacks write a
    // literal percent sign as %%.
    std::snprintf(line, sizeof line,
                  format != nullptr ? format
                                    : "\rProcessing 100%% --> Data transfer complete\r\nNow "
                                      "internal re-flashing...");
    PrintText(line);
  } else {
    const char* format = japanese ? JapaneseNamedText("transfer-complete") : nullptr;
    std::snprintf(line, sizeof line,
                  format != nullptr ? format : "\rProcessing 100%% --> Complete");
    PrintText(line);
    // Only the close without a re-flash announces the reboot here.
    ShowMsgId(kMsgRebooting, kStyleConsole);
  }
}

}  // namespace kelvaro
