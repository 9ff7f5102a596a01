#include "win32/win32_hooks.h"

#include "core/access_layer.h"
#include "core/catalogue/catalogue.h"
#include "core/catalogue/message_ids.h"
#include "core/command/request.h"
#include "core/command/step_timeouts.h"
#include "core/drive/drive_data.h"
#include "core/dvdrw/image_values.h"
#include "core/dvdrw/model_table.h"
#include "core/edition/catalogue_console.h"
#include "core/run/run_state.h"
#include "win32/chosen_drive.h"
#include "win32/console_events.h"
#include "win32/drive_place.h"
#include "win32/keep_awake.h"
#include "win32/platform_flags.h"
#include "win32/power_check.h"

namespace kelvaro::win32 {

const char* Win32EditionHooks::CatalogueText(int code) const {
  return CodePageText(code);
}
bool Win32EditionHooks::AsksQuestions() const {
  return true;
}
const char* Win32EditionHooks::NewLine() const {
  return "\r\n";
}
// The loaded image's version.
const char* Win32EditionHooks::OfferedVersion() const {
  return gImage.fNrmlVer;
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
bool Win32EditionHooks::EndsRunAfterSearch() const {
  return EndIfChosenDriveMissing();
}

// The drive window: the battery is asked before the first change, and from
// there until the drive is done Ctrl-C and Ctrl-Break wait and the computer
// stays awake.
bool Win32EditionHooks::MayChangeDrive() const {
  return PowerAllowsChange(PlaceOfDrive(gRun.gDevId).text);
}
void Win32EditionHooks::HoldInterruptions() const {
  HoldConsoleEvents(PlaceOfDrive(gRun.gDevId).text);
  KeepAwake();
}
void Win32EditionHooks::ReleaseInterruptions() const {
  ReleaseConsoleEvents();
  AllowSleep();
}
int Win32EditionHooks::StopAfterDrive() const {
  return StopForHeldEvent(PlaceOfDrive(gRun.gDevId).text);
}

// An IEEE 1394 device once seen makes every inquiry short.
std::uint32_t Win32EditionHooks::InquiryTimeout(std::uint32_t) const {
  return gWin32.gIEEE != -1 ? 1000 : 5000;
}
std::uint32_t Win32EditionHooks::StartTimeout() const {
  return TimeoutFor(Step::kWindowsStart);
}
bool Win32EditionHooks::SenseNeedsRequest() const {
  return false;
}
// A drive on IEEE 1394 behind the pass-through.
bool Win32EditionHooks::ReflashOnDefaultTimeout() const {
  return gWin32.gIf == 0 && gWin32.gIEEE == gRun.gDevId;
}
// ASPI on Windows 95/98/Me: for a slow drive, and for every drive behind the
// Intel driver.
bool Win32EditionHooks::TransportAnswersLate(bool drive_answers_late) const {
  return gWin32.gIf == 1 && (gWin32.gIntel != 0 || drive_answers_late);
}

bool Win32EditionHooks::RetriesInquiryAfterReflash() const {
  return true;
}
bool Win32EditionHooks::ShortDate(const std::uint8_t* inq) const {
  return SlashedShortDate(inq);
}
bool Win32EditionHooks::KernelRevision(const std::uint8_t* inq) const {
  return KernelRevisionIn(inq);
}

bool Win32EditionHooks::ImageInWorkBuffer() const {
  return false;
}

void Win32EditionHooks::ShowChosenFile() const {}
void Win32EditionHooks::ShowProgress(long percent) const {
  PrintProgressLine(percent);
}
void Win32EditionHooks::ShowTransferComplete(bool reflashes) const {
  PrintTransferComplete(reflashes);
}
bool Win32EditionHooks::StopsDiscFirst() const {
  return true;
}
// The Intel IDE driver answers so.
bool Win32EditionHooks::UnknownDiscSenseIsReady() const {
  return gWin32.gIntel != 0;
}
// Windows 95/98/Me, for a drive on the IEEE 1394 adapter.
bool Win32EditionHooks::AutoInsertNotifies() const {
  return gWin32.gIf == 1 && gCmd.drvid[gRun.gDevId].HaId == gWin32.gIEEE && gWin32.gAutoIns != 0;
}
std::uint32_t Win32EditionHooks::SettleInKernel() const {
  if (!IntelOnAspi()) WaitTime(2000);
  return TimeoutFor(Step::kSettledInKernel);
}
std::uint32_t Win32EditionHooks::TimeoutAfterSwitchBack() const {
  return TimeoutFor(Step::kAfterJudgedSwitch);
}
bool Win32EditionHooks::JudgesSwitchBack() const {
  return true;
}
// The model's own time-out, else longer ones for IEEE 1394 and for slow
// drives on ASPI.
std::uint32_t Win32EditionHooks::SwitchBackTimeout(int model) const {
  const DvdrwModel& row = DvdrwModelOf(model);
  if (row.switch_back_timeout != 0) return row.switch_back_timeout;
  if (gWin32.gIf == 1 && gCmd.drvid[gRun.gDevId].HaId == gWin32.gIEEE) return 10000;
  if (gWin32.gIf == 0 && row.answers_late_after_reflash && gWin32.gIEEE == gRun.gDevId)
    return 20000;
  if (gWin32.gIf == 1 && row.answers_late_after_reflash) return 10000;
  return 5000;
}
// A SCSI drive behind the pass-through, and a drive not ready or just reset
// once an IEEE 1394 device was seen.
bool Win32EditionHooks::RefusedSwitchBackAccepted(bool scsi_drive, std::uint8_t key) const {
  return (scsi_drive && gWin32.gIf == 0) || (gWin32.gIEEE != -1 && (key == 2 || key == 6));
}
// Drives on IEEE 1394 and behind the Intel driver on ASPI take 5 s; a
// refused switch 2 s.
std::uint32_t Win32EditionHooks::PauseAfterSwitchBack(bool refused) const {
  if (gWin32.gIEEE != -1 || IntelOnAspi()) return 5000;
  return refused ? 2000 : 0;
}
// The Intel IDE driver on ASPI.
bool Win32EditionHooks::DriverEndsTransfer() const {
  return IntelOnAspi();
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
// "WIN2" behind the Intel driver and on Windows 95/98/Me unless patched.
const char* Win32EditionHooks::TrailerTag(bool patched) const {
  if (gWin32.gIntel == 1) return "WIN2";
  if (patched) return "WIN ";
  if (gWin32.gIf == 0) return "WIN ";
  return "WIN2";
}
// ASPI lets the program count down while the drive re-flashes.
EditionHooks::ReflashWait Win32EditionHooks::ReflashWaiting() const {
  return gWin32.gIf == 1 ? ReflashWait::kCountWhilePosted : ReflashWait::kCommandThenCount;
}
bool Win32EditionHooks::RefusesEarlyRomVersions() const {
  return gWin32.gIf == 1;
}

namespace {

constinit const Win32EditionHooks kHooks;

}  // namespace

const EditionHooks& Win32Hooks() {
  return kHooks;
}

}  // namespace kelvaro::win32
