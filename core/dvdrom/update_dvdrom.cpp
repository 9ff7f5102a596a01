#include "core/dvdrom/update_dvdrom.h"

#include "core/access/clock.h"
#include "core/access/command_transport.h"
#include "core/catalogue/catalogue.h"
#include "core/catalogue/dos_lines.h"
#include "core/catalogue/message_ids.h"
#include "core/command/command_set.h"
#include "core/command/step_timeouts.h"
#include "core/definition/definition.h"
#include "core/drive/drive_state.h"
#include "core/drive/show_inq.h"
#include "core/dvdrom/hex_loader.h"
#include "core/dvdrom/rom_checks.h"
#include "core/dvdrom/rom_model_table.h"
#include "core/dvdrom/rom_transfer.h"
#include "core/edition/edition_hooks.h"
#include "core/run/drive_window.h"
#include "core/run/look_only.h"
#include "core/run/release_file_check.h"
#include "core/run/run_state.h"

namespace kelvaro {
namespace {

constexpr long kVerifiedRom = 0x20000;

// Some models' ROM can be read back and compared.
bool Verifiable() {
  return DvdromModelOf(gDrive.gModel).reads_back;
}

int LoadImage() {
  if (LoadHexToBuf() == 0) return 0;
  gHooks->Say(kMsgHexFailed, kStyleConsole, nullptr);
  return -1;
}

}  // namespace

// Everything before the drive is touched, with only reading commands.
DriveOutcome LookAtDvdrom(std::uint32_t& timeout) {
  if (!ChkDrvFirm2(timeout)) return DriveOutcome::kRefused;
  if (LoadImage() != 0) return DriveOutcome::kStoppedRun;
  if (ShowInq(0, timeout) != 0) return DriveOutcome::kStoppedRun;
  MarkLookReason();
  gImage.gPatchLoaded = 0;
  if (gHooks->TakesPatch() && gDrive.gPatch == 1 && LoadPatchToBuf() != 0) {
    ShowMsgId(kMsgPatchFailed, kStyleConsole);
    return DriveOutcome::kStoppedRun;
  }
  // A loaded patch is part of the image, not of the verdict: the reason
  // starts at the comparison.
  MarkLookReason();
  // A DVD-ROM drive that this release does not fit ends the run.
  const FirmwareCheck checked = ChkCurFirm2();
  if (checked == FirmwareCheck::kCurrent) return DriveOutcome::kCurrent;
  if (checked == FirmwareCheck::kRefused) return DriveOutcome::kStoppedRun;

  if (Verifiable()) {
    timeout = TimeoutFor(Step::kReadRom);
    if (RomVerify(kVerifiedRom) == 0) {
      gHooks->Say(kMsgAlreadyLatestVersion, gRun.gAllAuto == 1 ? kStyleConsole : kStyleInfo,
                  kDosFirmwareAlreadyLatest);
      return DriveOutcome::kCurrent;
    }
  }
  // The HEX file is the release's: checked last, as it is read whole.
  return CheckReleaseFile(gDrive.gFwFile) != 0 ? DriveOutcome::kRefused : DriveOutcome::kUpdated;
}

DriveOutcome UpdateDvdrom(std::uint32_t& timeout) {
  const DriveOutcome checked = LookAtDvdrom(timeout);
  if (checked != DriveOutcome::kUpdated) return checked;
  if (gRun.gAllAuto == 0 && !gHooks->ConfirmsDvdromUpdate()) return DriveOutcome::kDeclined;
  // From here the drive is changed: the update mode, the blocks, the
  // re-flash.
  if (!BeginChanging()) return DriveOutcome::kSkipped;
  // The read-back used the work buffer: the image is read again.
  if (LoadImage() != 0) return DriveOutcome::kStoppedRun;
  gHooks->Say(kMsgNowUpdating, kStyleConsole, kDosNowUpdating);
  timeout = TimeoutFor(Step::kEnterUpdateMode);
  const CmdStatus entered = EntExtMode();
  if (Failed(entered)) {
    gHooks->Say(kMsgUpdateModeFailed, kStyleConsole, kDosUpdateModeFailed);
    return OutcomeOfFailedCommand(entered, DriveOutcome::kFailed);
  }
  // The disc stop and the transfer state their own time-outs, and the
  // re-flash leaves the one after it: an incomplete transfer ends the run.
  if (Failed(DiscStop())) GetErrInfo();  // not reported; the sense is only collected
  if (FwXfer() != 0) {
    gHooks->Say(kMsgTransferFailed, kStyleConsole, nullptr);
    return DriveOutcome::kStoppedRun;
  }
  const CmdStatus updated = FwUpdate(timeout);
  if (Failed(updated)) {
    gHooks->Say(kMsgUpdateFailed, kStyleConsole, nullptr);
    return OutcomeOfFailedCommand(updated, DriveOutcome::kFailed);
  }
  WaitTime(2000);
  if (Verifiable()) {
    timeout = TimeoutFor(Step::kReadRom);
    if (RomVerify(kVerifiedRom) != 0) {
      gHooks->Say(kMsgVerifyError, kStyleConsole, nullptr);
      return DriveOutcome::kFailed;
    }
  }
  if (ShowInq(1, timeout) != 0) return DriveOutcome::kStoppedRun;
  gHooks->Say(kMsgSuccess, kStyleConsole, nullptr);
  return DriveOutcome::kUpdated;
}

}  // namespace kelvaro
