#include "win32/win32_hooks.h"

#include <cstdio>
#include <cstring>

#include "core/access_layer.h"
#include "core/catalogue/catalogue.h"
#include "core/catalogue/catalogue_tables.h"
#include "core/catalogue/message_ids.h"
#include "core/command/request.h"
#include "core/drive/drive_data.h"
#include "core/dvdrw/image_values.h"
#include "core/dvdrw/mode_switch.h"
#include "core/platform_flags.h"
#include "core/run/run_state.h"

namespace kelvaro::win32 {
namespace {

constexpr int kJapaneseCodePage = 932;

class Hooks final : public EditionHooks {
 public:
  const char* CatalogueText(int code) const override {
    return gCodePage == kJapaneseCodePage ? JapaneseText(code) : kEnglishTexts[code];
  }
  bool AsksQuestions() const override { return true; }
  const char* NewLine() const override { return "\r\n"; }
  // The loaded image's version.
  const char* OfferedVersion() const override { return fNrmlVer; }
  bool ConfirmShowsDates() const override { return true; }
  int Say(int code, int style, const char*) const override { return ShowMsgId(code, style); }

  int DriveAt(int index) const override { return index; }
  const char* StartLine(int) const override { return nullptr; }
  bool ReportsRunOutcome() const override { return true; }

  // An IEEE 1394 device once seen makes every inquiry short.
  std::uint32_t InquiryTimeout(std::uint32_t) const override { return gIEEE != -1 ? 1000 : 5000; }
  bool SenseNeedsRequest() const override { return false; }
  // A drive on IEEE 1394 behind the pass-through.
  bool ReflashOnDefaultTimeout() const override { return gIf == 0 && gIEEE == gDevId; }

  bool RetriesInquiryAfterReflash() const override { return true; }
  // Told apart by the separators: yy/mm/dd, else yyyy/mm/dd.
  bool ShortDate(const std::uint8_t* inq) const override {
    return inq[39] == '/' && inq[42] == '/';
  }
  bool KernelRevision(const std::uint8_t* inq) const override {
    return std::memcmp(inq + 32, "000", 3) == 0;
  }

  bool ImageInWorkBuffer() const override { return false; }

  void ShowChosenFile() const override {}
  void ShowProgress(long percent) const override {
    char line[48];
    std::snprintf(line, sizeof line, "\rProcessing %d%%", static_cast<int>(percent));
    PrintText(line);
  }
  void ShowTransferComplete(bool reflashes) const override {
    const bool japanese = gCodePage == kJapaneseCodePage;
    char line[160];
    if (reflashes) {
      const char* format = japanese ? JapaneseNamedText("transfer-complete-reflashing") : nullptr;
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
      ShowMsgId(kMsgRebooting, kStyleConsole);
    }
  }
  bool StopsDiscFirst() const override { return true; }
  void SettleInKernel() const override {
    gTimeout = 1000;
    if (!IntelOnAspi()) WaitTime(2000);
  }
  bool JudgesSwitchBack() const override { return true; }
  std::uint32_t SwitchBackTimeout(int model) const override {
    return static_cast<std::uint32_t>(NormalSwitchTimeout(model));
  }

  bool NamesFileOnFailure() const override { return false; }
  int HexLineLimit() const override { return 1023; }
  bool TakesPatch() const override { return true; }
  bool ShowsModelPair() const override { return false; }
  bool TagsTrailer() const override { return true; }
  bool CountsDownReflash() const override { return true; }
};

constinit const Hooks kHooks;

}  // namespace

const EditionHooks& Win32Hooks() {
  return kHooks;
}

}  // namespace kelvaro::win32
