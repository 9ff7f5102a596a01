#include "win32/win32_hooks.h"

#include <cstdio>
#include <cstring>

#include "core/access_layer.h"
#include "core/catalogue/catalogue.h"
#include "core/catalogue/catalogue_tables.h"
#include "core/catalogue/message_ids.h"
#include "core/command/request.h"
#include "core/command/step_timeouts.h"
#include "core/drive/drive_data.h"
#include "core/dvdrw/image_values.h"
#include "core/dvdrw/mode_switch.h"
#include "core/platform_flags.h"
#include "core/run/run_state.h"
#include "win32/chosen_drive.h"
#include "win32/console_events.h"
#include "win32/drive_place.h"
#include "win32/keep_awake.h"
#include "win32/power_check.h"

namespace kelvaro::win32 {
namespace {

constexpr int kJapaneseCodePage = 932;

}  // namespace

const char* Win32EditionHooks::CatalogueText(int code) const {
  return gCodePage == kJapaneseCodePage ? JapaneseText(code) : kEnglishTexts[code];
}
bool Win32EditionHooks::AsksQuestions() const {
  return true;
}
const char* Win32EditionHooks::NewLine() const {
  return "\r\n";
}
// The loaded image's version.
const char* Win32EditionHooks::OfferedVersion() const {
  return fNrmlVer;
}
bool Win32EditionHooks::ConfirmShowsDates() const {
  return true;
}
int Win32EditionHooks::Say(int code, int style, const char*) const {
  return ShowMsgId(code, style);
}

int Win32EditionHooks::DriveAt(int index) const {
  return index;
}
const char* Win32EditionHooks::StartLine(int) const {
  return nullptr;
}
bool Win32EditionHooks::ReportsRunOutcome() const {
  return true;
}
int Win32EditionHooks::EndsRunAfterSearch() const {
  return EndIfChosenDriveMissing();
}

// The drive window: the battery is asked before the first change, and from
// there until the drive is done Ctrl-C and Ctrl-Break wait and the computer
// stays awake.
bool Win32EditionHooks::MayChangeDrive() const {
  return PowerAllowsChange(PlaceOfDrive(gDevId).text);
}
void Win32EditionHooks::HoldInterruptions() const {
  HoldConsoleEvents(PlaceOfDrive(gDevId).text);
  KeepAwake();
}
void Win32EditionHooks::ReleaseInterruptions() const {
  ReleaseConsoleEvents();
  AllowSleep();
}
int Win32EditionHooks::StopAfterDrive() const {
  return StopForHeldEvent(PlaceOfDrive(gDevId).text);
}

// An IEEE 1394 device once seen makes every inquiry short.
std::uint32_t Win32EditionHooks::InquiryTimeout(std::uint32_t) const {
  return gIEEE != -1 ? 1000 : 5000;
}
bool Win32EditionHooks::SenseNeedsRequest() const {
  return false;
}
// A drive on IEEE 1394 behind the pass-through.
bool Win32EditionHooks::ReflashOnDefaultTimeout() const {
  return gIf == 0 && gIEEE == gDevId;
}

bool Win32EditionHooks::RetriesInquiryAfterReflash() const {
  return true;
}
// Told apart by the separators: yy/mm/dd, else yyyy/mm/dd.
bool Win32EditionHooks::ShortDate(const std::uint8_t* inq) const {
  return inq[39] == '/' && inq[42] == '/';
}
bool Win32EditionHooks::KernelRevision(const std::uint8_t* inq) const {
  return std::memcmp(inq + 32, "000", 3) == 0;
}

bool Win32EditionHooks::ImageInWorkBuffer() const {
  return false;
}

void Win32EditionHooks::ShowChosenFile() const {}
void Win32EditionHooks::ShowProgress(long percent) const {
  char line[48];
  std::snprintf(line, sizeof line, "\rProcessing %d%%", static_cast<int>(percent));
  PrintText(line);
}
void Win32EditionHooks::ShowTransferComplete(bool reflashes) const {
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
bool Win32EditionHooks::StopsDiscFirst() const {
  return true;
}
void Win32EditionHooks::SettleInKernel() const {
  gTimeout = TimeoutFor(Step::kSettledInKernel);
  if (!IntelOnAspi()) WaitTime(2000);
}
bool Win32EditionHooks::JudgesSwitchBack() const {
  return true;
}
std::uint32_t Win32EditionHooks::SwitchBackTimeout(int model) const {
  return static_cast<std::uint32_t>(NormalSwitchTimeout(model));
}

bool Win32EditionHooks::NamesFileOnFailure() const {
  return false;
}
int Win32EditionHooks::HexLineLimit() const {
  return 1023;
}
bool Win32EditionHooks::TakesPatch() const {
  return true;
}
bool Win32EditionHooks::ShowsModelPair() const {
  return false;
}
bool Win32EditionHooks::TagsTrailer() const {
  return true;
}
bool Win32EditionHooks::CountsDownReflash() const {
  return true;
}

namespace {

constinit const Win32EditionHooks kHooks;

}  // namespace

const EditionHooks& Win32Hooks() {
  return kHooks;
}

}  // namespace kelvaro::win32
