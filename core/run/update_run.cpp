#include "core/run/update_run.h"

#include <cstdio>

#include "core/access/access.h"
#include "core/catalogue/catalogue.h"
#include "core/catalogue/message_ids.h"
#include "core/command/request.h"
#include "core/definition/definition.h"
#include "core/definition/model_family.h"
#include "core/dvdrom/rom_model_table.h"
#include "core/dvdrom/update_dvdrom.h"
#include "core/dvdrw/update_dvdrw.h"
#include "core/edition/edition_hooks.h"
#include "core/run/drive_window.h"
#include "core/run/run_state.h"

namespace kelvaro {
namespace {

constexpr int kPauseAfterUpdateMs = 2000;

// The release's version as a DVD-ROM row states it: "1.07" gives 0x107,
// "0000" gives 0.
unsigned RowVersion(const char (&revision)[4]) {
  const auto digit = [&](int i) { return static_cast<unsigned>(revision[i] - '0') & 0xFFu; };
  const unsigned high = digit(0);
  const unsigned low = (digit(2) * 16 + digit(3)) & 0xFFu;
  return (high << 8) | low;
}

}  // namespace

// One DVD-ROM model (code 9) must not be updated below version 1.08 over
// ASPI on Windows 95/98/Me. The run decides this before the first drive is
// touched, from the definition's first row: the row that also names the
// family of every drive, and whose revision is the version the DVD-ROM update
// would install.
bool RefusedOnWin9x() {
  if (!gHooks->RefusesEarlyRomVersions() || gRelease.gRefNum < 1 ||
      gRelease.gDefRow[0].model != kRomModelWin9xChecked)
    return false;
  return RowVersion(gRelease.gDefRow[0].revision) < 0x108;
}

namespace {

// `timeout` as the update procedures take it.
DriveOutcome UpdateCurrentDrive(std::uint32_t& timeout) {
  switch (FamilyOf(gRelease.gDefRow[0].model)) {
    case kFamilyDvdrom:
      return UpdateDvdrom(timeout);
    case kFamilyDvdrw:
      return UpdateDvdrw(timeout);
    default:
      return DriveOutcome::kSkipped;  // no procedure for this family
  }
}

// The banner line, printed before the language is chosen.
void PrintBanner() {
  char banner[32];
  std::snprintf(banner, sizeof banner, "\n/// Kelvaro Ver%1d.%02d%c\n", kVersionMajor,
                kVersionMinor, kVersionLetter);
  PrintText(banner);
}

}  // namespace

bool StartRun(std::uint32_t& timeout) {
  gRun.gAllAuto = 1;
  gCmd.gNoWait = 0;

  PrintBanner();
  gRun.gCodePage = gAccess.console->GetOemCodePage();
  SetDefData();
  gRun.gStartResult = InitCmdApi();
  timeout = gHooks->StartTimeout();
  return gRun.gStartResult != kInitEndsRun;
}

bool AccessStarted() {
  return gRun.gStartResult == 0;
}

RunOutcome RunUpdate() {
  RunOutcome outcome{RunEnd::kNoAccess, 0, false, false};
  // The commands of a drive's checks that state no time-out of their own
  // run on the edition's start value for the first drive, and on what the
  // drive before came to for each later one.
  std::uint32_t timeout = 0;
  // A transport that did not start finds no drive below.
  if (!StartRun(timeout)) return outcome;

  const int found = EnumDevice();
  if (gHooks->EndsRunAfterSearch()) {
    EndCmdApi();
    outcome.end = RunEnd::kChosenDriveMissing;
    return outcome;
  }
  if (found == 0) {
    ShowMsgId(kMsgNoTarget, kStyleInfo);
    EndCmdApi();
    outcome.end = RunEnd::kNoTarget;
    return outcome;
  }

  // Without questions every drive is updated without one.
  if (gHooks->AsksQuestions()) {
    if (gRun.gDevn > 1) {
      if (ShowMsgId(kMsgUpdateAll, kStyleYesNo) == kAnswerNo) gRun.gAllAuto = 0;
    } else {
      gRun.gAllAuto = 0;
    }
  }

  if (RefusedOnWin9x()) {
    ShowMsgId(kMsgNotOnWin9x, kStyleInfo);
    EndCmdApi();
    outcome.end = RunEnd::kRefusedOnWin9x;
    return outcome;
  }

  gRun.gComplete = 0;
  for (int i = 0; i < gRun.gDevn; ++i) {
    gRun.gDevId = gHooks->DriveAt(i);
    gHooks->Say(kMsgStartDevice, kStyleConsole, gHooks->StartLine(gRun.gDevId));
    BeginDriveUpdate();
    const DriveOutcome drive = EndDriveUpdate(UpdateCurrentDrive(timeout));
    gHooks->DriveDone(i, drive);
    if (LeftUnchanged(drive)) outcome.some_unchanged = true;
    if (drive == DriveOutcome::kFailed || drive == DriveOutcome::kStoppedRun) {
      outcome.some_failed = true;
    }
    // An interruption held while this drive was changed ends the run now,
    // before another drive is touched.
    const int signal = gHooks->StopAfterDrive();
    outcome.signal = static_cast<unsigned char>(signal);
    if (drive == DriveOutcome::kStoppedRun) {
      if (gHooks->ReportsRunOutcome()) ShowMsgId(kMsgTerminated, kStyleWarning);
      EndCmdApi();
      outcome.end = signal != 0 ? RunEnd::kInterrupted : RunEnd::kDriveStoppedRun;
      return outcome;
    }
    if (signal != 0) {
      EndCmdApi();
      outcome.end = RunEnd::kInterrupted;
      return outcome;
    }
    if (drive == DriveOutcome::kUpdated) {
      ++gRun.gComplete;
      WaitTime(kPauseAfterUpdateMs);
    }
  }

  if (!gHooks->ReportsRunOutcome()) {
    // Nothing to sum up.
  } else if (gRun.gComplete == gRun.gDevn) {
    ShowMsgId(kMsgAllUpdated, kStyleInfo);
  } else if (gRun.gComplete > 0) {
    ShowMsgId(kMsgSomeUpdated, kStyleInfo);
  }
  EndCmdApi();
  outcome.end = RunEnd::kDrivesDone;
  return outcome;
}

}  // namespace kelvaro
