/*
 * Reads a drive's inquiry data, prints its revision line and judges whether the running firmware
 * can take this update. ShowInq clears the per-drive flags and reads the inquiry through
 * ReadInquiry, which adds the edition's pauses and retries after a re-flash. In mode 0 it prints
 * the current revision, records the firmware date and sets gPatch, gKrnlUpg and gReqUpg. In any
 * other mode it prints the new revision only. A needed kernel update on a row that sends only the
 * normal part, or a need for a newer program, refuses the drive with -1.
 */
#include "core/drive/show_inq.h"

#include <cstdio>
#include <cstring>

#include "core/access/clock.h"
#include "core/catalogue/catalogue.h"
#include "core/catalogue/dos_lines.h"
#include "core/catalogue/message_ids.h"
#include "core/command/command_set.h"
#include "core/definition/definition.h"
#include "core/drive/drive_data.h"
#include "core/drive/drive_state.h"
#include "core/dvdrw/model_table.h"
#include "core/dvdrw/text_values.h"
#include "core/edition/edition_hooks.h"
#include "core/run/run_state.h"

namespace kelvaro {
namespace {

constexpr int kInquiryRetries = 6;
constexpr long kInquiryPauseMs = 3000;

const char* Text(const unsigned char* bytes) {
  return reinterpret_cast<const char*>(bytes);
}

bool ModelIs(const char* name, std::size_t length) {
  return std::memcmp(gDrive.gInq + 8, name, length) == 0;
}

// The inquiry, with the pauses and retries some drives need after a re-flash
// (where the edition retries at all).
CmdStatus ReadInquiry(int mode, std::uint32_t timeout) {
  CmdStatus result = InqCmd(gRun.gDevId, gDrive.gInq, timeout);
  if (!gHooks->RetriesInquiryAfterReflash()) return result;
  const bool late = DvdrwModelOf(gDrive.gModel).answers_late_after_reflash;
  // Models that answer late get a second inquiry after a 3 s pause in mode 1, whatever the first
  // returned.
  if (late && mode == 1) {
    WaitTime(kInquiryPauseMs);
    result = InqCmd(gRun.gDevId, gDrive.gInq, timeout);
  }
  // Up to six more tries, 3 s apart: at most 18 s of pauses, or 21 s if the pause above ran too.
  if (Failed(result) && mode == 1 && gHooks->TransportAnswersLate(late)) {
    for (int i = 0; i < kInquiryRetries && Failed(result); ++i) {
      WaitTime(kInquiryPauseMs);
      result = InqCmd(gRun.gDevId, gDrive.gInq, timeout);
    }
  }
  return result;
}

// The running firmware's date: yy/mm/dd, or yyyy/mm/dd on other drives, as
// the edition tells them apart.
void ShowCurrentRevision(char (&line)[128]) {
  // The precisions limit each field to its width in the inquiry bytes: an 8-character yy/mm/dd
  // date or a 10-character yyyy/mm/dd one.
  std::snprintf(line, sizeof line,
                gHooks->ShortDate(gDrive.gInq) ? "\nCurrent Revision>> %.24s %.5s %.8s"
                                               : "\nCurrent Revision>> %.24s %.5s %.10s",
                Text(gDrive.gInq + 8), Text(gDrive.gInq + 32), Text(gDrive.gInq + 37));
  gDrive.gFwDate = InquiryDate(gDrive.gInq);
}

void JudgeRunningFirmware() {
  if (std::memcmp(gDrive.gInq + 32, "1.06", 4) == 0 && ModelIs("QUORLEN DVD-ROM QRR-716 ", 24))
    gDrive.gPatch = 1;
  gDrive.gVer = VersionValue(gDrive.gInq + 32);

  const bool a30 = ModelIs("QUORLEN DVD-RW  QRX-A30", 23);
  const bool a40 = ModelIs("QUORLEN DVD-RW  QRX-A40", 23);
  const bool a50 = ModelIs("QUORLEN DVD-RW  QRX-A50", 23);
  // Only revisions written d.dd qualify. Example: a QRX-A30 at 1.28 (0x128) needs the kernel
  // update; at 1.29 it does not.
  if (gDrive.gInq[33] == '.' &&
      ((a30 && gDrive.gVer <= 0x128) || (a50 && gDrive.gVer < 0x110) ||
       (ModelIs("NIMA    NV-Q70E         ", 24) && gDrive.gVer < 0x110) ||
       (ModelIs("VETA    DVD-RW VRW-0740P", 24) && gDrive.gVer < 0x110))) {
    gDrive.gKrnlUpg = 1;
  }
  // A QRX-A40 above 1.41 and below 4.00, or above 4.20 with "KORU" at byte 0x18 of the information
  // block, needs a newer program.
  if ((a30 && gDrive.gVer > 0x200) || (a40 && gDrive.gVer > 0x141 && gDrive.gVer < 0x400) ||
      (a40 && gDrive.gVer > 0x420 && std::memcmp(gDrive.gRwInfo + 0x18, "KORU", 4) == 0) ||
      (a50 && gDrive.gVer > 0x133)) {
    gDrive.gReqUpg = 1;
  }
}

}  // namespace

std::uint32_t InquiryDate(const unsigned char* inq) {
  if (gHooks->ShortDate(inq)) {
    // A kernel reports no date of its own.
    if (gHooks->KernelRevision(inq)) return 0;
    // Packs the two-digit fields at bytes 37, 40 and 43 as 0x20YYMMDD, the form of gFwDate.
    return 0x20000000u | HexValue(inq + 37, 2) << 16 | HexValue(inq + 40, 2) << 8 |
           HexValue(inq + 43, 2);
  }
  char date[11] = {};
  std::memcpy(date, inq + 37, 10);
  unsigned year = 0, month = 0, day = 0;
  // %x reads the digits as hex, so 2004/03/15 gives 0x20040315, matching the short form; a field
  // sscanf cannot read stays 0.
  std::sscanf(date, "%04x/%02x/%02x", &year, &month, &day);
  return year << 16 | (month & 0xFF) << 8 | (day & 0xFF);
}

int ShowInq(int mode, std::uint32_t timeout) {
  gDrive.gFwDate = 0;
  gDrive.gPatch = 0;
  gDrive.gReqUpg = 0;
  gDrive.gKrnlUpg = 0;
  if (Failed(ReadInquiry(mode, timeout))) {
    gHooks->Say(kMsgInquiryFailed, kStyleConsole, kDosInquiryDataFailed);
    return -1;
  }

  char line[128];
  if (mode == 0) {
    ShowCurrentRevision(line);
    JudgeRunningFirmware();
  } else if (std::memcmp(gDrive.gInq + 16, "DVD-RW", 6) == 0) {
    std::snprintf(line, sizeof line, "\nNew Revision    >> %.24s %.5s %.8s", Text(gDrive.gInq + 8),
                  Text(gDrive.gInq + 32), Text(gDrive.gInq + 37));
  } else {
    std::snprintf(line, sizeof line, "\nNew Revision    >> %.24s %.5s %.10s", Text(gDrive.gInq + 8),
                  Text(gDrive.gInq + 32), Text(gDrive.gInq + 37));
  }
  PrintText(line);

  // This row sends only the normal part, so a drive that needs its kernel updated is refused; a
  // row with both parts goes ahead.
  if (gDrive.gKrnlUpg == 1 && gDrive.gUpgType != 0) {
    gHooks->Say(kMsgNeedKernelUpdate, kStyleConsole, nullptr);
    return -1;
  }
  if (gDrive.gReqUpg == 1) {
    gHooks->Say(kMsgNeedNewerProgram, kStyleConsole, kDosNeedNewerProgram);
    return -1;
  }
  return 0;
}

}  // namespace kelvaro
