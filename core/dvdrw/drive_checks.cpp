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
#include "core/run/look_only.h"
#include "core/run/run_state.h"

namespace kelvaro {
namespace {

// Information block fields.
constexpr int kInfoHardware = 0x10;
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
int RefuseHardware(bool kernel_may_change_it) {
  char line[128];
  std::snprintf(line, sizeof line, kDosHardwareMismatch, gFwFile, Text(gRwInfo + kInfoHardware),
                Text(pText + kPartHardware));
  gHooks->Say(kMsgHardwareMismatch, kernel_may_change_it ? kStyleConsole : kStyleError, line);
  return -1;
}

int RefuseKernelModel() {
  char line[96];
  std::snprintf(line, sizeof line, kDosKernelModelMismatch, Text(gRwInfo + kInfoKernelOem),
                Text(pText + kPartKernelOem));
  gHooks->Say(kMsgKernelModelMismatch, kStyleError, line);
  return -1;
}

}  // namespace

int ChkDrvFirm(std::uint32_t timeout) {
  int result = InqCmd(gDevId, gInq, timeout);
  if (result != 0) {
    gHooks->Say(kMsgInquiryFailed, kStyleError, kDosInquiryWasFailed);
    return result;
  }
  result = GetDrvInfRw(timeout);
  if (result != 0) {
    gHooks->Say(kMsgNoDriveInfo, kStyleError, nullptr);
    return result;
  }
  const int row = ChkInq(gInq);
  if (row != -1) SelectDefRow(row);
  return 0;
}

int GetDrvInfRw(std::uint32_t timeout) {
  gRwMode = -1;
  const int result =
      ReadBuffer(gDevId, kBufModeDriveInfo, kBufIdDriveInfo, 0, 0x30, gRwInfo, timeout);
  if (result != 0) return result;
  // The normal part's OEM mark is blank while the drive runs its kernel.
  gRwMode = gKernel = gRwInfo[kInfoNormalOem] == ' ' ? 1 : 0;
  return 0;
}

int ChkCurFirm(int full, std::uint32_t timeout) {
  if (gHooks->ImageInWorkBuffer()) {
    // The buffer holds one piece of the part at a time: the header is read
    // here.
    const int loaded = LoadBinToBufDos(1, 0, 0x1000);
    if (loaded != 0) {
      PrintText(kDosBinaryLoadFailed);
      return loaded;
    }
  }
  const int result = GetDrvInfRw(timeout);
  if (result != 0) {
    gHooks->Say(kMsgNoDriveInfo, kStyleError, nullptr);
    return result;
  }
  gHwRev = static_cast<std::uint16_t>(HexValue(gRwInfo + kInfoHardware + 4, 4));
  fHwRev = static_cast<std::uint16_t>(HexValue(pText + kPartHardware + 4, 4));

  // Some models may change hardware revision when the kernel is written too.
  const bool hardware_differs = !Same(gRwInfo + kInfoHardware, pText + kPartHardware, 8);
  const bool kernel_may_change_it = DvdrwModelOf(gModel).hardware_changes_with_kernel;
  if (hardware_differs && (!kernel_may_change_it || gUpgType != 0)) {
    return RefuseHardware(kernel_may_change_it);
  }
  if (!Same(gRwInfo + kInfoKernelOem, pText + kPartKernelOem, 8)) return RefuseKernelModel();
  if (full == 0 || gRwMode == 1) return 0;

  if (!Same(gRwInfo + kInfoNormalOem, pText + kPartNormalOem, 8)) {
    gHooks->Say(kMsgNormalModelMismatch, kStyleError, kDosNormalModelMismatch);
    return -1;
  }
  if (gFileDate <= gFwDate && gFwVer <= gVer) {
    gHooks->Say(kMsgAlreadyLatest, gAllAuto == 1 ? kStyleConsole : kStyleInfo,
                kDosTexts[kMsgAlreadyLatestVersion]);
    return 1;
  }
  if (gHooks->AutoInsertNotifies() && Same(gInq + 8, "QUORLEN DVD-RW  QRX-A30", 23)) {
    ShowMsgId(kMsgAutoInsert, kStyleError);
    return -1;
  }
  if (gVer > 0 && gVer < 0x100) {
    ShowMsgId(kMsgNotMassProduction, kStyleError);
    return -1;
  }
  gOemId = Same(gRwInfo + kInfoHardware, "SCSI", 4) ? kOemScsi : kOemAtapi;
  return 0;
}

int ChkDiscInsertion(std::uint32_t& timeout) {
  // A look-only run leaves the disc alone and judges what the drive says now.
  if (gHooks->StopsDiscFirst() && gLookOnly == 0) {
    DiscStop();
    timeout = TimeoutFor(Step::kDiscStop);
  }
  for (int attentions = 0;; ++attentions) {
    if (TestUnitReady(gDevId, timeout) == 0) {
      // A medium is in and ready; only some models may be updated so.
      if (DvdrwModelOf(gModel).disc_may_stay) return 0;
      gHooks->Say(kMsgDiscInserted, kStyleInfo, nullptr);
      return -1;
    }
    if (GetErrInfo() != 0) {
      gHooks->Say(kMsgSenseDenied, kStyleConsole, nullptr);
      return -1;
    }
    const SenseView sense = ReadSense(gSns);
    const std::uint8_t key = sense.key;
    const std::uint8_t asc = sense.asc;
    const std::uint8_t ascq = sense.ascq;
    if (key == 2 && asc == 0x3A) return 0;                  // no medium
    if (key == 2 && asc == 0x04 && ascq == 0x02) return 0;  // stopped
    if (key == 2 && asc == 0x04 && ascq == 0x01) {
      gHooks->Say(kMsgBecomingReady, kStyleConsole, nullptr);
      return -1;
    }
    if (key == 6 && attentions < kUnitAttentionLimit) continue;
    if (key != 6 && gHooks->UnknownDiscSenseIsReady() && gErr == 0) return 0;
    char line[64];
    std::snprintf(line, sizeof line, kDosUnknownError, key, asc, ascq);
    gHooks->Say(kMsgUnknownError, kStyleConsole, line);
    return -1;
  }
}

int ChkKrnlMode(std::uint32_t timeout) {
  if (InqCmd(gDevId, gInq, timeout) != 0) {
    gHooks->Say(kMsgKernelInquiryFailed, kStyleConsole, kDosKernelInquiryFailed);
    return -1;
  }
  if (Same(gInq + 32, "000", 3) && Same(gInq + 8, "QUORLEN DVD-RW  QRX-", 20)) {
    gKernel = 1;
    return 0;
  }
  gKernel = 0;
  return -1;
}

int ChkKrnlVer(std::uint32_t timeout) {
  if (InqCmd(gDevId, gInq, timeout) != 0) {
    gHooks->Say(kMsgInquiryFailed, kStyleConsole, nullptr);
    return -1;
  }
  if (DvdrwModelOf(gModel).kernel_always_sent) return 0;
  if (Same(gInq + 32, pText + kPartKernelVersion, 4) && Same(gInq + 37, pText + kPartDate, 8)) {
    gHooks->Say(kMsgKernelCurrent, kStyleConsole, nullptr);
    return 1;
  }
  return 0;
}

}  // namespace kelvaro
