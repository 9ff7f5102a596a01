#include "core/dvdrom/update_dvdrom.h"

#include "core/access_layer.h"
#include "core/catalogue/catalogue.h"
#include "core/catalogue/dos_lines.h"
#include "core/catalogue/message_ids.h"
#include "core/command/command_set.h"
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
constexpr int kResultNotUpdated = 1;
constexpr int kResultDeclined = 7;

// Some models' ROM can be read back and compared.
bool Verifiable() {
  return DvdromModelOf(gModel).reads_back;
}

int LoadImage() {
  if (LoadHexToBuf() == 0) return 0;
  gHooks->Say(kMsgHexFailed, kStyleConsole, nullptr);
  return -1;
}

// Whether the firmware comparison found the drive current.
bool gFoundCurrent = false;

// Everything before the drive is touched, with only reading commands: 0 to go
// on, else the procedure's result.
int CheckDrive() {
  gFoundCurrent = false;
  if (ChkDrvFirm2() == -1) return 1;
  if (LoadImage() != 0) return -1;
  if (ShowInq(0) != 0) return -1;
  MarkLookReason();
  gPatchLoaded = 0;
  if (gHooks->TakesPatch() && gPatch == 1 && LoadPatchToBuf() != 0) {
    ShowMsgId(kMsgPatchFailed, kStyleConsole);
    return -1;
  }
  // A loaded patch is part of the image, not of the verdict: the reason
  // starts at the comparison.
  MarkLookReason();
  const int checked = ChkCurFirm2();
  gFoundCurrent = checked == 1;
  if (gFoundCurrent) NoteDriveCurrent();
  if (checked != 0) return checked;

  if (Verifiable() && RomVerify(kVerifiedRom) == 0) {
    gFoundCurrent = true;
    NoteDriveCurrent();
    gHooks->Say(kMsgAlreadyLatestVersion, gAllAuto == 1 ? kStyleConsole : kStyleInfo,
                kDosFirmwareAlreadyLatest);
    return 1;
  }
  // The HEX file is the release's: checked last, as it is read whole.
  return CheckReleaseFile(gFwFile) != 0 ? kResultNotUpdated : 0;
}

}  // namespace

int LookAtDvdrom() {
  const int checked = CheckDrive();
  if (gFoundCurrent) return kLookCurrent;
  if (checked == -1) return kLookRefusedStopsRun;
  return checked == 0 ? kLookWouldUpdate : kLookRefused;
}

int UpdateDvdrom() {
  const int checked = CheckDrive();
  if (checked != 0) return checked;
  if (gAllAuto == 0 && !gHooks->ConfirmsDvdromUpdate()) return kResultDeclined;
  // From here the drive is changed: the update mode, the blocks, the
  // re-flash.
  if (!BeginChanging()) return kResultNotUpdated;
  // The read-back used the work buffer: the image is read again.
  if (LoadImage() != 0) return -1;
  gHooks->Say(kMsgNowUpdating, kStyleConsole, kDosNowUpdating);
  const int entered = EntExtMode();
  if (entered != 0) {
    gHooks->Say(kMsgUpdateModeFailed, kStyleConsole, kDosUpdateModeFailed);
    return entered;
  }
  if (DiscStop() != 0) GetErrInfo();  // not reported; the sense is only collected
  if (FwXfer() != 0) {
    gHooks->Say(kMsgTransferFailed, kStyleConsole, nullptr);
    return -1;
  }
  const int updated = FwUpdate();
  if (updated != 0) {
    gHooks->Say(kMsgUpdateFailed, kStyleConsole, nullptr);
    return updated;
  }
  WaitTime(2000);
  if (Verifiable() && RomVerify(kVerifiedRom) != 0) {
    gHooks->Say(kMsgVerifyError, kStyleConsole, nullptr);
    return 1;
  }
  if (ShowInq(1) != 0) return -1;
  gHooks->Say(kMsgSuccess, kStyleConsole, nullptr);
  return 0;
}

}  // namespace kelvaro
