/*
 * Decides whether a DVD-RW drive may take the loaded part image, reporting each refusal through
 * gHooks. ChkDrvFirm reads the inquiry data and, through GetDrvInfRw, the 0x30-byte information
 * block. ChkCurFirm reads the block again and compares its fields, then dates and versions, with
 * the part header in gImage.pText. ChkDiscInsertion turns TestUnitReady and sense results into 0
 * or -1, and ChkKrnlMode and ChkKrnlVer read the inquiry data again around the kernel switch; all
 * share the gDrive, gImage and gCmd globals.
 */
#include "core/dvdrw/drive_checks.h"

#include <cstdio>
#include <cstring>

#include "core/access/command_transport.h"
#include "core/buffers.h"
#include "core/catalogue/catalogue.h"
#include "core/catalogue/catalogue_tables.h"
#include "core/catalogue/dos_lines.h"
#include "core/catalogue/message_ids.h"
#include "core/command/command_set.h"
#include "core/command/request.h"
#include "core/command/sense_view.h"
#include "core/command/step_timeouts.h"
#include "core/command/vendor_buffers.h"
#include "core/definition/definition.h"
#include "core/drive/chk_inq.h"
#include "core/drive/drive_data.h"
#include "core/drive/drive_state.h"
#include "core/dvdrw/image_file.h"
#include "core/dvdrw/image_values.h"
#include "core/dvdrw/model_table.h"
#include "core/dvdrw/text_values.h"
#include "core/edition/edition_hooks.h"
#include "core/run/drive_outcome.h"
#include "core/run/look_only.h"
#include "core/run/run_state.h"

namespace kelvaro {
namespace {

// Information block fields.
constexpr int kInfoHardware = 0x10;
// The 8-byte texts at 0x10, 0x18 and 0x20 of the block are each compared with the matching field
// of the part header in gImage.pText.
constexpr int kInfoKernelOem = 0x18;
constexpr int kInfoNormalOem = 0x20;

// A drive that keeps answering UNIT ATTENTION is asked again, but not for
// ever: after this many it counts as an unknown error.
constexpr int kUnitAttentionLimit = 255;

bool Same(const void* a, const void* b, std::size_t n) {
  return std::memcmp(a, b, n) == 0;
}

const char* Text(const unsigned char* bytes) {
  return reinterpret_cast<const char*>(bytes);
}

// The hardware texts differ in a way the image does not allow.
void RefuseHardware(bool kernel_may_change_it) {
  char line[128];
  std::snprintf(line, sizeof line, kDosHardwareMismatch, gDrive.gFwFile,
                Text(gDrive.gRwInfo + kInfoHardware), Text(gImage.pText + kPartHardware));
  // The refusal takes the console style where the model's kernel may change the hardware revision,
  // and the error style otherwise.
  gHooks->Say(kMsgHardwareMismatch, kernel_may_change_it ? kStyleConsole : kStyleError, line);
}

void RefuseKernelModel() {
  char line[96];
  std::snprintf(line, sizeof line, kDosKernelModelMismatch, Text(gDrive.gRwInfo + kInfoKernelOem),
                Text(gImage.pText + kPartKernelOem));
  gHooks->Say(kMsgKernelModelMismatch, kStyleError, line);
}

}  // namespace

CmdStatus ChkDrvFirm(std::uint32_t timeout) {
  CmdStatus status = InqCmd(gRun.gDevId, gDrive.gInq, timeout);
  if (Failed(status)) {
    gHooks->Say(kMsgInquiryFailed, kStyleError, kDosInquiryWasFailed);
    return status;
  }
  status = GetDrvInfRw(timeout);
  if (Failed(status)) {
    gHooks->Say(kMsgNoDriveInfo, kStyleError, nullptr);
    return status;
  }
  // ChkInq gives -1 when no definition row fits the inquiry data; the selection is then left as it
  // was and the result is still good.
  const int row = ChkInq(gDrive.gInq);
  if (row != -1) SelectDefRow(row);
  return kCmdGood;
}

CmdStatus GetDrvInfRw(std::uint32_t timeout) {
  // Set before the read, so a failed read leaves gRwMode at -1 while gKernel keeps its earlier
  // value.
  gDrive.gRwMode = -1;
  const CmdStatus status =
      ReadBuffer(gRun.gDevId, kBufModeDriveInfo, kBufIdDriveInfo, 0, 0x30, gDrive.gRwInfo, timeout);
  if (Failed(status)) return status;
  // The normal part's OEM mark is blank while the drive runs its kernel.
  gDrive.gRwMode = gDrive.gKernel = gDrive.gRwInfo[kInfoNormalOem] == ' ' ? 1 : 0;
  return kCmdGood;
}

FirmwareCheck ChkCurFirm(int full, std::uint32_t timeout) {
  // The first 0x1000 bytes of the normal part cover every header field up to kPartHeaderEnd that
  // the comparisons below read.
  if (gHooks->ImageInWorkBuffer()) {
    // The buffer holds one piece of the part at a time: the header is read
    // here.
    if (LoadBinToBufDos(1, 0, 0x1000) != 0) {
      PrintText(kDosBinaryLoadFailed);
      return FirmwareCheck::kRefused;
    }
  }
  if (Failed(GetDrvInfRw(timeout))) {
    gHooks->Say(kMsgNoDriveInfo, kStyleError, nullptr);
    return FirmwareCheck::kRefused;
  }
  gDrive.gHwRev = static_cast<std::uint16_t>(HexValue(gDrive.gRwInfo + kInfoHardware + 4, 4));
  gImage.fHwRev = static_cast<std::uint16_t>(HexValue(gImage.pText + kPartHardware + 4, 4));

  // Some models may change hardware revision when the kernel is written too.
  const bool hardware_differs =
      !Same(gDrive.gRwInfo + kInfoHardware, gImage.pText + kPartHardware, 8);
  const bool kernel_may_change_it = DvdrwModelOf(gDrive.gModel).hardware_changes_with_kernel;
  // Equal hardware texts pass; different ones pass only where the model row allows a kernel change
  // and gUpgType is 0, and are refused otherwise.
  if (hardware_differs && (!kernel_may_change_it || gDrive.gUpgType != 0)) {
    RefuseHardware(kernel_may_change_it);
    return FirmwareCheck::kRefused;
  }
  if (!Same(gDrive.gRwInfo + kInfoKernelOem, gImage.pText + kPartKernelOem, 8)) {
    RefuseKernelModel();
    return FirmwareCheck::kRefused;
  }
  // With full 0, or with a drive in its kernel whose normal OEM field is blank, the normal-OEM,
  // date, version and later checks are skipped.
  if (full == 0 || gDrive.gRwMode == 1) return FirmwareCheck::kGoOn;

  if (!Same(gDrive.gRwInfo + kInfoNormalOem, gImage.pText + kPartNormalOem, 8)) {
    gHooks->Say(kMsgNormalModelMismatch, kStyleError, kDosNormalModelMismatch);
    return FirmwareCheck::kRefused;
  }
  // The drive counts as current only when neither the image date nor the release version is newer;
  // an equal date with a higher version goes on.
  if (gImage.gFileDate <= gDrive.gFwDate && gRelease.gFwVer <= gDrive.gVer) {
    gHooks->Say(kMsgAlreadyLatest, gRun.gAllAuto == 1 ? kStyleConsole : kStyleInfo,
                kDosTexts[kMsgAlreadyLatestVersion]);
    return FirmwareCheck::kCurrent;
  }
  if (gHooks->AutoInsertNotifies() && Same(gDrive.gInq + 8, "QUORLEN DVD-RW  QRX-A30", 23)) {
    ShowMsgId(kMsgAutoInsert, kStyleError);
    return FirmwareCheck::kRefused;
  }
  if (gDrive.gVer > 0 && gDrive.gVer < 0x100) {
    ShowMsgId(kMsgNotMassProduction, kStyleError);
    return FirmwareCheck::kRefused;
  }
  // gOemId comes from the first four characters of the hardware text, and MoveToNrmlModeRW later
  // chooses its waits by it.
  gDrive.gOemId = Same(gDrive.gRwInfo + kInfoHardware, "SCSI", 4) ? kOemScsi : kOemAtapi;
  return FirmwareCheck::kGoOn;
}

int ChkDiscInsertion(std::uint32_t& timeout) {
  // A look-only run leaves the disc alone and judges what the drive says now.
  if (gHooks->StopsDiscFirst() && gListing.gLookOnly == 0) {
    DiscStop();
    timeout = TimeoutFor(Step::kDiscStop);
  }
  // Unit attention is asked again: with the limit at 255, at most 256 TestUnitReady calls are
  // made, and a last key 6 falls through to the unknown-error message.
  for (int attentions = 0;; ++attentions) {
    if (Good(TestUnitReady(gRun.gDevId, timeout))) {
      // A medium is in and ready; only some models may be updated so.
      if (DvdrwModelOf(gDrive.gModel).disc_may_stay) return 0;
      gHooks->Say(kMsgDiscInserted, kStyleInfo, nullptr);
      return -1;
    }
    if (Failed(GetErrInfo())) {
      gHooks->Say(kMsgSenseDenied, kStyleConsole, nullptr);
      return -1;
    }
    const SenseView sense = ReadSense(gCmd.gSns);
    const std::uint8_t key = sense.key;
    const std::uint8_t asc = sense.asc;
    const std::uint8_t ascq = sense.ascq;
    // 0 lets the update go on with the drive empty or stopped; a drive that is still becoming
    // ready gets -1.
    if (key == 2 && asc == 0x3A) return 0;                  // no medium
    if (key == 2 && asc == 0x04 && ascq == 0x02) return 0;  // stopped
    if (key == 2 && asc == 0x04 && ascq == 0x01) {
      gHooks->Say(kMsgBecomingReady, kStyleConsole, nullptr);
      return -1;
    }
    if (key == 6 && attentions < kUnitAttentionLimit) continue;
    // Other sense keys count as ready only where the edition allows it and gCmd.gErr is 0.
    if (key != 6 && gHooks->UnknownDiscSenseIsReady() && gCmd.gErr == 0) return 0;
    char line[64];
    std::snprintf(line, sizeof line, kDosUnknownError, key, asc, ascq);
    gHooks->Say(kMsgUnknownError, kStyleConsole, line);
    return -1;
  }
}

int ChkKrnlMode(std::uint32_t timeout) {
  if (Failed(InqCmd(gRun.gDevId, gDrive.gInq, timeout))) {
    gHooks->Say(kMsgKernelInquiryFailed, kStyleConsole, kDosKernelInquiryFailed);
    return -1;
  }
  // The kernel is recognised by "000" at inquiry offset 32 together with the product prefix at
  // offset 8; gKernel is set either way.
  if (Same(gDrive.gInq + 32, "000", 3) && Same(gDrive.gInq + 8, "QUORLEN DVD-RW  QRX-", 20)) {
    gDrive.gKernel = 1;
    return 0;
  }
  gDrive.gKernel = 0;
  return -1;
}

int ChkKrnlVer(std::uint32_t timeout) {
  if (Failed(InqCmd(gRun.gDevId, gDrive.gInq, timeout))) {
    gHooks->Say(kMsgInquiryFailed, kStyleConsole, nullptr);
    return -1;
  }
  // Models whose row sets kernel_always_sent return 0 before any comparison, so their kernel never
  // counts as current.
  if (DvdrwModelOf(gDrive.gModel).kernel_always_sent) return 0;
  if (Same(gDrive.gInq + 32, gImage.pText + kPartKernelVersion, 4) &&
      Same(gDrive.gInq + 37, gImage.pText + kPartDate, 8)) {
    gHooks->Say(kMsgKernelCurrent, kStyleConsole, nullptr);
    return 1;
  }
  return 0;
}

}  // namespace kelvaro
