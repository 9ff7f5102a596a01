#include "core/dvdrw/update_dvdrw.h"

#include <cstdio>
#include <cstring>

#include "core/access/clock.h"
#include "core/buffers.h"
#include "core/catalogue/catalogue.h"
#include "core/catalogue/dos_lines.h"
#include "core/catalogue/message_ids.h"
#include "core/command/command_set.h"
#include "core/command/step_timeouts.h"
#include "core/definition/definition.h"
#include "core/drive/drive_data.h"
#include "core/drive/drive_state.h"
#include "core/drive/show_inq.h"
#include "core/dvdrw/drive_checks.h"
#include "core/dvdrw/image_file.h"
#include "core/dvdrw/mode_switch.h"
#include "core/dvdrw/model_table.h"
#include "core/dvdrw/new_revision.h"
#include "core/dvdrw/part_pieces.h"
#include "core/edition/edition_hooks.h"
#include "core/run/drive_window.h"
#include "core/run/look_only.h"
#include "core/run/release_file_check.h"
#include "core/run/run_state.h"

namespace kelvaro {
namespace {

constexpr int kKernelPieces = static_cast<int>(kKernelPartSize / kPiece);
static_assert(kKernelPieces == kDosKernelPieces, "a DOS line for each kernel piece");

// The kernel part's file checks (open, read, length, date, OEM mark and part
// letter) before the drive is switched into its kernel: a missing or bad file
// found only after the switch would leave the drive in its flashing mode. The
// normal part is loaded again afterwards, for the checks and the transfer.
// False when a file failed them (said).
bool PrecheckKernelPart() {
  if (LoadPartHead(0) != 0) {
    gHooks->Say(kMsgKernelLoadFailed, kStyleConsole, kDosKernelLoadFailed[0]);
    return false;
  }
  if (LoadPartHead(1) != 0) {
    gHooks->Say(kMsgLoadFailed, kStyleConsole, kDosNormalLoadFailed);
    return false;
  }
  return true;
}

// Sends the kernel part: its first 128 KiB in four pieces. False when it did
// not reach the drive whole. The kernel's inquiry runs on `timeout`, the one
// the drive's steps came to, which the pieces then leave at their own.
bool SendKernelPart(std::uint32_t& timeout) {
  if (LoadPartHead(0) != 0) {
    gHooks->Say(kMsgKernelLoadFailed, kStyleConsole, kDosKernelLoadFailed[0]);
    return false;
  }
  if (ChkKrnlVer(timeout) != 0) return false;
  for (int i = 0; i < kKernelPieces; ++i) {
    const long offset = i * kPiece;
    // The first piece is the one the head load left in the buffer.
    unsigned char* piece = i == 0 ? gImage.pText : PartPiece(0, offset, kPiece);
    if (piece == nullptr) {
      gHooks->Say(kMsgKernelLoadFailed, kStyleConsole, kDosKernelLoadFailed[i]);
      return false;
    }
    timeout = TimeoutFor(Step::kPiece);
    if (Failed(DownloadKernel(static_cast<unsigned long>(offset), kPiece, piece))) {
      gHooks->Say(kMsgKernelPartFailed, kStyleError, kDosKernelSendFailed[i]);
      return false;
    }
  }
  WaitTime(2000);
  // A normal part loaded whole had its place taken by the kernel part.
  if (!gHooks->ImageInWorkBuffer() && LoadBinToBuf(1) != 0) {
    ShowMsgId(kMsgLoadFailed, kStyleConsole);
    return false;
  }
  return true;
}

// Sends the normal part in pieces with the progress line (`driver_ends`:
// the driver takes the last piece as the switch back). True when every
// piece reached the drive. `timeout` is left at the pieces' own once one is
// sent.
bool SendNormalPart(bool driver_ends, std::uint32_t& timeout) {
  long offset = 0;
  long piece = kPiece;
  PrintText("\n");
  do {
    if (driver_ends && offset == gDrive.gFwSize - piece) {
      PrintText("\rProcessing 100%");
      ShowMsgId(kMsgRebooting, kStyleConsole);
    } else {
      gHooks->ShowProgress(offset * 100 / static_cast<long>(gDrive.gFwSize));
    }
    piece = gDrive.gFwSize - offset < kPiece ? gDrive.gFwSize - offset : kPiece;
    char line[64];
    unsigned char* data = PartPiece(1, offset, piece);
    if (data == nullptr) {
      std::snprintf(line, sizeof line, kDosNormalPieceLoadFailed, offset);
      gHooks->Say(kMsgLoadFailed, kStyleError, line);
      return false;
    }
    timeout = TimeoutFor(Step::kPiece);
    if (Failed(DownloadNormal(static_cast<unsigned long>(offset),
                              static_cast<unsigned short>(piece), data))) {
      std::snprintf(line, sizeof line, kDosNormalPieceSendFailed, offset);
      gHooks->Say(kMsgNormalPartFailed, kStyleError, line);
      return false;
    }
    offset += piece;
  } while (offset < gDrive.gFwSize);
  return true;
}

// The parts the update sends are the release's files: the normal part, and
// the kernel part where the row sends one. False after the line that names
// the file that differs.
bool CheckSentParts() {
  if (CheckReleaseFile(gDrive.gFwFile) != 0) return false;
  if (gDrive.gUpgType != 0) return true;
  // An 8.3 name: a longer one is no release file, and is refused as such.
  char kernel[14];
  std::memcpy(kernel, gDrive.gFwFile, sizeof kernel - 1);
  kernel[sizeof kernel - 1] = '\0';
  kernel[7] = '0';
  return CheckReleaseFile(kernel) == 0;
}

// Everything before the drive is touched: the checks and the questions.
// kUpdated when nothing stands in the update's way, else what the update
// comes to. A look-only run asks nothing. `timeout` as UpdateDvdrw takes it.
DriveOutcome CheckAndAsk(std::uint32_t& timeout) {
  if (LoadPartHead(1) != 0) {
    gHooks->Say(kMsgLoadFailed, kStyleError, kDosNormalLoadFailed);
    return DriveOutcome::kStoppedRun;
  }
  if (ShowInq(0, timeout) != 0) return DriveOutcome::kStoppedRun;

  char line[48];
  std::snprintf(line, sizeof line, "\nCurrent Signature = %.8s",
                reinterpret_cast<const char*>(gDrive.gRwInfo + 0x18));
  PrintText(line);

  MarkLookReason();
  const FirmwareCheck firmware = ChkCurFirm(1, timeout);
  if (firmware == FirmwareCheck::kCurrent) return DriveOutcome::kCurrent;
  if (firmware == FirmwareCheck::kRefused) return DriveOutcome::kRefused;
  // A one-way update is asked about where questions can be asked.
  if (gDrive.gCaution != 0 && gHooks->AsksQuestions() && gListing.gLookOnly == 0) {
    if (DvdrwModelOf(gDrive.gModel).power_off_below_023 && gDrive.gVer < 0x23) {
      ShowMsgId(kMsgPowerOffOnce, kStyleInfo);
    } else if (ShowMsgId(kMsgOneWay, kStyleYesNo) == kAnswerNo) {
      ShowMsgId(kMsgCanceled, kStyleWarning);
      return DriveOutcome::kDeclined;
    }
  }
  if (ChkDiscInsertion(timeout) != 0) return DriveOutcome::kRefused;
  if (gDrive.gKernel == 0) {
    const CmdStatus region = GetDrvRgn(timeout);
    if (Failed(region) || gDrive.gRgn[6] != 1) {
      ShowMsgId(kMsgNotCorrectFirmware, kStyleError);
      // A drive that answers with another RPC scheme is not this firmware's
      // drive, and the run ends there.
      if (Good(region)) return DriveOutcome::kStoppedRun;
      return OutcomeOfFailedCommand(region, DriveOutcome::kRefused);
    }
  }
  // A file that is not the release's is named as such, before the checks of
  // the kernel part would find fault with a part of it.
  if (!CheckSentParts()) return DriveOutcome::kRefused;
  if (gDrive.gUpgType == 0 && !PrecheckKernelPart()) return DriveOutcome::kStoppedRun;
  if (gListing.gLookOnly != 0) return DriveOutcome::kUpdated;
  if (gRun.gAllAuto == 0 && ShowMsgId(kMsgConfirm, kStyleYesNo) == kAnswerNo) {
    return DriveOutcome::kDeclined;
  }
  return DriveOutcome::kUpdated;
}

}  // namespace

DriveOutcome LookAtDvdrw(char (&to)[5], std::uint32_t& timeout) {
  std::memset(to, 0, sizeof to);
  // Only a failure that ends the run refuses the drive here: after any
  // other, the checks that follow read the drive again.
  if (EndsRun(ChkDrvFirm(timeout))) return DriveOutcome::kRefused;
  gHooks->ShowChosenFile();
  gDrive.gKernel = 0;
  const DriveOutcome checked = CheckAndAsk(timeout);
  if (checked == DriveOutcome::kCurrent || checked == DriveOutcome::kStoppedRun) return checked;
  if (checked != DriveOutcome::kUpdated) return DriveOutcome::kRefused;
  // The part's header is still where the checks read it.
  std::memcpy(to, gImage.pText + kPartVersion, 4);
  return DriveOutcome::kUpdated;
}

DriveOutcome UpdateDvdrw(std::uint32_t& timeout) {
  if (EndsRun(ChkDrvFirm(timeout))) return DriveOutcome::kRefused;
  gHooks->ShowChosenFile();
  const bool driver_ends = gHooks->DriverEndsTransfer();

  for (;;) {
    gDrive.gKernel = 0;
    const DriveOutcome checked = CheckAndAsk(timeout);
    if (checked != DriveOutcome::kUpdated) return checked;

    // From here the drive is changed: the switch to its kernel, or pieces
    // to a drive that already runs it.
    if (!BeginChanging()) return DriveOutcome::kSkipped;
    ShowMsgId(kMsgNowUpdating, kStyleConsole);
    if (gDrive.gKernel == 0) {
      if (Failed(MoveToKrnlModeRW(gDrive.gModel))) return DriveOutcome::kStoppedRun;
      timeout = gHooks->SettleInKernel();
      WaitTime(1000);
      if (ChkKrnlMode(timeout) != 0) return DriveOutcome::kStoppedRun;
    }
    if (gDrive.gUpgType == 0 && !SendKernelPart(timeout)) return DriveOutcome::kStoppedRun;

    const bool complete = SendNormalPart(driver_ends, timeout);
    // Without a question there is no retry: an incomplete transfer ends here.
    if (!complete && !gHooks->AsksQuestions()) return DriveOutcome::kStoppedRun;
    if (complete) {
      if (!driver_ends)
        gHooks->ShowTransferComplete(DvdrwModelOf(gDrive.gModel).reflashes_after_transfer);
      SwitchBackAndWait();
      timeout = gHooks->TimeoutAfterSwitchBack();
    }

    if (ShowInq(1, timeout) != 0) return DriveOutcome::kStoppedRun;
    const bool in_kernel = std::memcmp(gDrive.gInq + 32, "000", 3) == 0;
    if (!in_kernel) {
      // The drive runs some normal firmware again: it was updated only when
      // the new one arrived whole and is the one the drive booted.
      if (!complete) return DriveOutcome::kStoppedRun;
      if (!RunsImageVersion()) {
        PrintOtherFirmware();
        return DriveOutcome::kStoppedRun;
      }
      ShowMsgId(kMsgSuccess, kStyleConsole);
      return DriveOutcome::kUpdated;
    }
    // The second hand-over behind the Intel driver starts a re-flash too:
    // never on a normal part that did not arrive whole.
    if (driver_ends && complete) {
      MoveToNrmlModeRW(gDrive.gModel);  // leaves `timeout` as the first switch back did
      WaitTime(5000);
    }
    if (!gHooks->AsksQuestions()) {
      gHooks->Say(kMsgRetry, kStyleYesNo, kDosStillInKernel);
      return DriveOutcome::kStoppedRun;
    }
    if (ShowMsgId(kMsgRetry, kStyleYesNo) == kAnswerNo) return DriveOutcome::kStoppedRun;
  }
}

}  // namespace kelvaro
