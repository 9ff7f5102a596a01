/*
 * Gives the DOS edition's fixed answers to the shared procedures through one constant Hooks
 * object, which DosHooks returns. Messages come from the English catalogue or from a line given
 * with them. Drives are looked up by IDE position through gDos.gDosDrives, which EnumDevice fills.
 * Time-outs come from the step table, except the switch back's fixed 80 s. Two fields of the
 * inquiry data pick the short date form and a kernel revision.
 */
#include "dos/dos_hooks.h"

#include <cstdio>
#include <cstring>

#include "core/access/clock.h"
#include "core/catalogue/catalogue.h"
#include "core/catalogue/catalogue_tables.h"
#include "core/command/step_timeouts.h"
#include "core/definition/definition.h"
#include "dos/dos_edition.h"

namespace kelvaro::dos {
namespace {

// Indexed by IDE position 0 to 3: primary master, primary slave, secondary master, then secondary
// slave.
const char* const kStartLines[kPositions] = {
    "\nStart updating the master drive on primary IDE.",
    "\nStart updating the slave drive on primary IDE.",
    "\nStart updating the master drive on secondary IDE.",
    "\nStart updating the slave drive on secondary IDE.",
};

// The switch back gets 80 s whatever the model.
constexpr std::uint32_t kSwitchBackTimeout = 80000;
// In milliseconds, so 5 s after every switch back.
constexpr std::uint32_t kPauseAfterSwitchBack = 5000;

class Hooks final : public EditionHooks {
 public:
  // English only, whatever the code page.
  const char* CatalogueText(int code) const override { return kDosTexts[code]; }
  bool AsksQuestions() const override { return false; }
  const char* NewLine() const override { return "\n"; }
  // The definition's version: nothing is loaded when the question is worded.
  const char* OfferedVersion() const override { return gDrive.gRevision; }
  bool ConfirmShowsDates() const override { return false; }
  int Say(int code, int style, const char* own_line) const override {
    // With no line of its own, the message is shown from the catalogue by code. Otherwise the line
    // is printed and 0 returned.
    if (own_line == nullptr) return ShowMsgId(code, style);
    PrintText(own_line);
    return 0;
  }

  // Drives are known by their IDE position.
  int DriveAt(int index) const override { return gDos.gDosDrives[index]; }
  // `drive` must be a position 0 to 3, since the table has kPositions entries.
  const char* StartLine(int drive) const override { return kStartLines[drive]; }
  bool ReportsRunOutcome() const override { return false; }

  // The caller's time-out, as it asks.
  std::uint32_t InquiryTimeout(std::uint32_t asked) const override { return asked; }
  std::uint32_t StartTimeout() const override { return TimeoutFor(Step::kDosStart); }
  bool SenseNeedsRequest() const override { return true; }
  bool ReflashOnDefaultTimeout() const override { return false; }
  bool TransportAnswersLate(bool) const override { return false; }

  bool RetriesInquiryAfterReflash() const override { return false; }
  // DVD-RW drives give the short form.
  bool ShortDate(const std::uint8_t* inq) const override {
    // Bytes 16 onwards are the INQUIRY product field. A product starting with "DVD-RW" takes the
    // short date form.
    return std::memcmp(inq + 16, "DVD-RW", 6) == 0;
  }
  bool KernelRevision(const std::uint8_t* inq) const override {
    // A revision field (bytes 32 to 35) of "0000" counts as a kernel revision.
    return std::memcmp(inq + 32, "0000", 4) == 0;
  }

  bool ImageInWorkBuffer() const override { return true; }

  void ShowChosenFile() const override {
    char line[48];
    // %.12s prints at most 12 characters of the file name, so the line fits in 48 bytes with its
    // label.
    std::snprintf(line, sizeof line, "\nChoosen F/W File : %.12s", gDrive.gFwFile);
    PrintText(line);
  }
  void ShowProgress(long percent) const override {
    char line[48];
    // The leading CR makes each call overwrite the last one on screen. The trailing spaces blank
    // what a longer earlier line left, such as "100%" after "99%".
    std::snprintf(line, sizeof line, "\rProcessing %ld%%          ", percent);
    PrintText(line);
  }
  void ShowTransferComplete(bool reflashes) const override {
    PrintText(reflashes
                  ? "\rProcessing 100% --> Data transfer complete\r\nNow Internal re-flashing..."
                  : "\rProcessing 100% --> Complete");
  }
  bool StopsDiscFirst() const override { return false; }
  bool UnknownDiscSenseIsReady() const override { return false; }
  bool AutoInsertNotifies() const override { return false; }
  // The commands after it keep the kernel switch's time-out.
  std::uint32_t SettleInKernel() const override {
    // Waits 3000 ms before the kernel switch step's time-out is handed back.
    WaitTime(3000);
    return TimeoutFor(Step::kKernelSwitch);
  }
  bool JudgesSwitchBack() const override { return false; }
  std::uint32_t SwitchBackTimeout(int) const override { return kSwitchBackTimeout; }
  std::uint32_t TimeoutAfterSwitchBack() const override {
    return TimeoutFor(Step::kAfterPausedSwitch);
  }
  // Not asked: a refused switch back fails here.
  bool RefusedSwitchBackAccepted(bool, std::uint8_t) const override { return false; }
  // Every switch back is followed by 5 s, refused or not.
  std::uint32_t PauseAfterSwitchBack(bool) const override { return kPauseAfterSwitchBack; }
  bool DriverEndsTransfer() const override { return false; }

  bool NamesFileOnFailure() const override { return true; }
  // Its line buffer is the patch file's.
  int HexLineLimit() const override { return 255; }
  bool TakesPatch() const override { return false; }
  bool ShowsModelPair() const override { return true; }
  const char* TrailerTag(bool) const override { return nullptr; }
  ReflashWait ReflashWaiting() const override { return ReflashWait::kOneCommand; }
  bool RefusesEarlyRomVersions() const override { return false; }
};

// Constant-initialised, so DosHooks can return it before any dynamic initialisation has run.
constinit const Hooks kHooks;

}  // namespace

const EditionHooks& DosHooks() {
  return kHooks;
}

}  // namespace kelvaro::dos
