/*
 * Adapts the shared run to Linux: most members only answer the core's questions about how this
 * edition behaves, and the rest keep a record of each drive for the summary. Say, on the
 * start-of-drive message, clears the drive's INQUIRY copy and starts capturing what is written, so
 * LinuxEdition::Write collects the drive's words. DriveDone then stops capturing and builds a
 * JsonDrive from the INQUIRY taken at enumeration and, if the drive answered again, the new one.
 * It sums the drive up and appends the record to gNotes.drives; DriveListed does the same for a
 * listing. TheLinuxHooks hands out one static instance.
 */
#include "linux/linux_hooks.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/access/clock.h"
#include "core/catalogue/catalogue.h"
#include "core/catalogue/message_ids.h"
#include "core/command/step_timeouts.h"
#include "core/definition/definition.h"
#include "core/drive/drive_data.h"
#include "core/dvdrw/image_values.h"
#include "core/dvdrw/model_table.h"
#include "core/edition/catalogue_console.h"
#include "core/run/look_only.h"
#include "core/run/run_state.h"
#include "linux/json_summary.h"
#include "linux/linux_state.h"
#include "linux/notices.h"

namespace kelvaro::linux_edition {
namespace {

// Below this charge a computer on its battery may die in the middle of a
// re-flash.
constexpr int kLowBatteryPercent = 30;

// Declined, refused and skipped drives share one verdict; kStoppedRun breaks out to the final
// return.
const char* OutcomeName(DriveOutcome outcome) {
  switch (outcome) {
    case DriveOutcome::kUpdated:
      return "updated";
    case DriveOutcome::kCurrent:
      return "current";
    case DriveOutcome::kDeclined:
    case DriveOutcome::kRefused:
    case DriveOutcome::kSkipped:
      return "unchanged";
    case DriveOutcome::kFailed:
      return "failed";
    case DriveOutcome::kStoppedRun:
      break;
  }
  return "failed-run-stopped";
}

// Takes exactly `length` bytes, padding included; nothing is trimmed.
std::string Text(const unsigned char* bytes, std::size_t length) {
  return std::string(reinterpret_cast<const char*>(bytes), length);
}

// The line that sums up what became of the drive at `path`.
void SumUp(const std::string& path, DriveOutcome outcome, const JsonDrive& d) {
  // For an updated drive `after_revision` stays empty unless DriveDone read the drive again.
  // Failed and stopped-run outcomes fall to the default and go to standard error.
  switch (outcome) {
    case DriveOutcome::kUpdated:
      PrintText(("\r\n" + path + ": updated from " + d.revision + " to " + d.after_revision + ".")
                    .c_str());
      break;
    case DriveOutcome::kCurrent:
      PrintText(("\r\n" + path + ": already runs the release's firmware (" + d.revision +
                 "); nothing was sent to it.")
                    .c_str());
      break;
    case DriveOutcome::kDeclined:
    case DriveOutcome::kRefused:
    case DriveOutcome::kSkipped:
      PrintText(("\r\n" + path + ": not updated; the drive was left as it was.").c_str());
      break;
    default:
      PrintError(("\r\n" + path + ": the update failed.").c_str());
      break;
  }
}

}  // namespace

const char* LinuxHooks::CatalogueText(int code) const {
  return CodePageText(code);
}
bool LinuxHooks::AsksQuestions() const {
  return true;
}
const char* LinuxHooks::NewLine() const {
  return "\r\n";
}
// The loaded image's version.
const char* LinuxHooks::OfferedVersion() const {
  return gImage.fNrmlVer;
}
bool LinuxHooks::ConfirmShowsDates() const {
  return true;
}

// Any other message, or a start without its own line, is shown from the catalogue. Zeroing gInq
// lets DriveDone read gInq[8] != 0 as a sign that the drive was asked again during this update. A
// progress_tenth of -1 lets the first logged progress line, tenth 0, through.
int LinuxHooks::Say(int code, int style, const char* own_line) const {
  if (code != kMsgStartDevice || own_line == nullptr) return ShowMsgId(code, style);
  // A drive's update begins: what is said from here is about it.
  std::memset(gDrive.gInq, 0, sizeof gDrive.gInq);
  PrintText(own_line);
  gLinuxRun.gNotes.drive_words.clear();
  gLinuxRun.gNotes.yes_answers.clear();
  gLinuxRun.gNotes.progress_tenth = -1;
  gLinuxRun.gNotes.capturing = true;
  return 0;
}

int LinuxHooks::DriveAt(int index) const {
  return index;
}

// The static string keeps the returned pointer valid after the call, until the next call replaces
// it. Drives are numbered from 1: index 0 is shown as "No.1".
const char* LinuxHooks::StartLine(int drive) const {
  static std::string line;
  const std::string& path = TargetPath(drive);
  char text[256];
  if (gRun.gCodePage == kJapaneseCodePage) {
    std::snprintf(text, sizeof text, MessageFormat(kMsgStartDevice), drive + 1);
    line = std::string(text) + " (" + path + ")";
  } else {
    std::snprintf(text, sizeof text, "\r\nStart updating the device No.%d at ", drive + 1);
    line = text + path + ".";
  }
  return line.c_str();
}

bool LinuxHooks::ReportsRunOutcome() const {
  return true;
}

// The drive is taken from gRun.gDevId; the index argument is ignored. Capturing stops before
// SumUp, so the summary line is not among the drive's own words.
void LinuxHooks::DriveDone(int, DriveOutcome outcome) const {
  const std::string& path = TargetPath(gRun.gDevId);
  const bool failed = outcome == DriveOutcome::kFailed || outcome == DriveOutcome::kStoppedRun;
  if (failed && gDrive.gInq[8] != 0 && KernelRevision(gDrive.gInq)) NoticeLeftInKernel(path);
  gLinuxRun.gNotes.capturing = false;

  JsonDrive d;
  d.node = path;
  TakeInquiry(gLinuxRun.gSrTarget[gRun.gDevId].inquiry, d.vendor, d.product, d.revision, d.date);
  // A vendor byte that is not zero means the drive answered an INQUIRY after Say cleared the copy.
  if (gDrive.gInq[8] != 0) {
    std::string vendor, product;
    TakeInquiry(gDrive.gInq, vendor, product, d.after_revision, d.after_date);
    d.after_known = true;
  }
  d.verdict = OutcomeName(outcome);
  d.words = SaidLines(gLinuxRun.gNotes.drive_words);
  SumUp(path, outcome, d);
  gLinuxRun.gNotes.drives.push_back(d);
}

// A listing never reads a drive again, so the after fields stay unset. `listed.to` is read with
// strlen and must not be null.
void LinuxHooks::DriveListed(const ListedDrive& listed) const {
  JsonDrive d;
  d.node = listed.seen->place;
  TakeInquiry(listed.seen->inquiry, d.vendor, d.product, d.revision, d.date);
  d.verdict = listed.verdict;
  d.to = Text(reinterpret_cast<const unsigned char*>(listed.to), std::strlen(listed.to));
  d.words = SaidLines(listed.words);
  gLinuxRun.gNotes.drives.push_back(d);
}

// The update is held back only on battery, off mains and below 30 percent: at 29 percent the
// notice is given and false returned, while 30 percent passes. --ignore-power skips reading the
// supply at all.
bool LinuxHooks::MayChangeDrive() const {
  if (gLinuxRun.gOptions->program.ignore_power) return true;
  const PowerState power = Os().ReadPower();
  if (!power.has_battery || power.on_mains || power.percent >= kLowBatteryPercent) return true;
  NoticeLowBattery(TargetPath(gRun.gDevId), power.percent);
  return false;
}

// One note for each signal, in the order of kStopSignalNames, which is the order HoldStopSignals
// expects.
void LinuxHooks::HoldInterruptions() const {
  std::array<std::string, kStopSignalCount> notes;
  for (int i = 0; i < kStopSignalCount; ++i) {
    notes[i] = HeldSignalNote(TargetPath(gRun.gDevId), kStopSignalNames[i]);
  }
  Os().HoldStopSignals(notes);
}

void LinuxHooks::ReleaseInterruptions() const {
  Os().ReleaseStopSignals();
}

// A non-zero result, the held signal's number (2 for SIGINT), stops the run after this drive.
int LinuxHooks::StopAfterDrive() const {
  const int signal = Os().HeldStopSignal();
  if (signal == 0) return 0;
  NoticeStoppedBySignal(signal, TargetPath(gRun.gDevId));
  return signal;
}

// An inquiry gets 5 s, whatever its caller asks.
std::uint32_t LinuxHooks::InquiryTimeout(std::uint32_t) const {
  return 5000;
}
// SG_IO hands the sense over with the failed command.
std::uint32_t LinuxHooks::StartTimeout() const {
  return TimeoutFor(Step::kLinuxStart);
}
bool LinuxHooks::SenseNeedsRequest() const {
  return false;
}
bool LinuxHooks::ReflashOnDefaultTimeout() const {
  return false;
}
bool LinuxHooks::TransportAnswersLate(bool) const {
  return false;
}
bool LinuxHooks::RetriesInquiryAfterReflash() const {
  return true;
}
bool LinuxHooks::ShortDate(const std::uint8_t* inq) const {
  return SlashedShortDate(inq);
}
bool LinuxHooks::KernelRevision(const std::uint8_t* inq) const {
  return KernelRevisionIn(inq);
}
bool LinuxHooks::ImageInWorkBuffer() const {
  return false;
}

void LinuxHooks::ShowChosenFile() const {}

// On a log the line is printed only when the tenth grows: 37 and then 38 give tenth 3 both times,
// so only the first prints. The progress flag keeps Write from adding the line to the drive's
// captured words.
void LinuxHooks::ShowProgress(long percent) const {
  // A terminal shows one line that counts up; a log gets a line for each
  // tenth of the transfer.
  if (!ProgressOnTerminal()) {
    const int tenth = static_cast<int>(percent / 10);
    if (tenth <= gLinuxRun.gNotes.progress_tenth) return;
    gLinuxRun.gNotes.progress_tenth = tenth;
  }
  gLinuxRun.gNotes.progress = true;
  PrintProgressLine(percent);
  gLinuxRun.gNotes.progress = false;
}

void LinuxHooks::ShowTransferComplete(bool reflashes) const {
  PrintTransferComplete(reflashes);
}
bool LinuxHooks::StopsDiscFirst() const {
  return true;
}
bool LinuxHooks::UnknownDiscSenseIsReady() const {
  return false;
}
bool LinuxHooks::AutoInsertNotifies() const {
  return false;
}
// Waits 2 s before handing back the time-out for the settled step.
std::uint32_t LinuxHooks::SettleInKernel() const {
  WaitTime(2000);
  return TimeoutFor(Step::kSettledInKernel);
}
std::uint32_t LinuxHooks::TimeoutAfterSwitchBack() const {
  return TimeoutFor(Step::kAfterJudgedSwitch);
}
bool LinuxHooks::JudgesSwitchBack() const {
  return true;
}
// The model's own time-out, else 5 s.
std::uint32_t LinuxHooks::SwitchBackTimeout(int model) const {
  const DvdrwModel& row = DvdrwModelOf(model);
  return row.switch_back_timeout != 0 ? row.switch_back_timeout : 5000;
}
// A SCSI drive reboots before it answers the switch back.
bool LinuxHooks::RefusedSwitchBackAccepted(bool scsi_drive, std::uint8_t) const {
  return scsi_drive;
}
std::uint32_t LinuxHooks::PauseAfterSwitchBack(bool refused) const {
  return refused ? 2000 : 0;
}
bool LinuxHooks::DriverEndsTransfer() const {
  return false;
}

// Both lines show the same 24 bytes of vendor and product. They differ only in revision: the
// drive's bytes 32 to 35 against the image's gRevision. Any answer but yes leaves the drive
// unchanged.
bool LinuxHooks::ConfirmsDvdromUpdate() const {
  // The DVD-RW update asks before it changes a drive; so does this one here,
  // with the versions the checks compared.
  const std::string question =
      "\r\nDo you want to update the F/W of the drive at " + TargetPath(gRun.gDevId) +
      "\r\nFrom : " + Text(gDrive.gInq + 8, 24) + " " + Text(gDrive.gInq + 32, 4) +
      "\r\nTo : " + Text(gDrive.gInq + 8, 24) + " " + std::string(gDrive.gRevision, 4);
  return ShowMsgBox(question.c_str(), kStyleYesNo) == kAnswerYes;
}

bool LinuxHooks::NamesFileOnFailure() const {
  return false;
}
int LinuxHooks::HexLineLimit() const {
  return 1023;
}
bool LinuxHooks::TakesPatch() const {
  return true;
}
bool LinuxHooks::ShowsModelPair() const {
  return false;
}
// The tag of the Windows NT family's update.
const char* LinuxHooks::TrailerTag(bool) const {
  return "WIN ";
}
// The command is waited for, then the countdown runs to the full time.
EditionHooks::ReflashWait LinuxHooks::ReflashWaiting() const {
  return ReflashWait::kCommandThenCount;
}
bool LinuxHooks::RefusesEarlyRomVersions() const {
  return false;
}

// Built on the first call; every call returns the same object.
const EditionHooks& TheLinuxHooks() {
  static const LinuxHooks hooks;
  return hooks;
}

}  // namespace kelvaro::linux_edition
