/*
 * Identifies a DVD-ROM drive and checks an update against it. ChkDrvFirm2 runs the inquiry, reads
 * the ROM's identity into gDrive.gRomModel and gDrive.gRomCpu through GetDrvInfRom, and selects
 * the definition row that ChkInq matches. ChkCurFirm2 then compares the inquiry's vendor and
 * product, the running version, the ROM identity and the image in gImage.pText against that row,
 * so it needs the ROM read and the image loaded first.
 */
#include "core/dvdrom/rom_checks.h"

#include <cstdio>
#include <cstring>

#include "core/access/command_transport.h"
#include "core/buffers.h"
#include "core/catalogue/catalogue.h"
#include "core/catalogue/dos_lines.h"
#include "core/catalogue/message_ids.h"
#include "core/command/command_set.h"
#include "core/command/request.h"
#include "core/command/step_timeouts.h"
#include "core/definition/definition.h"
#include "core/drive/chk_inq.h"
#include "core/drive/drive_data.h"
#include "core/drive/drive_state.h"
#include "core/dvdrom/hex_loader.h"
#include "core/dvdrom/rom_model_table.h"
#include "core/dvdrom/rom_signatures.h"
#include "core/edition/edition_hooks.h"
#include "core/run/run_state.h"

namespace kelvaro {

namespace {

constexpr char kNotRecognised[] = "Not recognize   ";
constexpr char kVendorWord[] = "QUORLEN ";

bool Same(const void* a, const void* b, std::size_t n) {
  return std::memcmp(a, b, n) == 0;
}

// Copies 16 bytes each; every caller passes a CPU field that starts 16 bytes after its model
// field.
void Take(const unsigned char* model, const unsigned char* cpu) {
  std::memcpy(gDrive.gRomModel, model, 16);
  std::memcpy(gDrive.gRomCpu, cpu, 16);
}

// Returns -1 in every case, so callers can return its result directly.
int ReportRomError() {
  char line[48];
  if (Good(GetErrInfo())) {
    std::snprintf(line, sizeof line, "%sError Code : %06lx", gHooks->NewLine(),
                  static_cast<unsigned long>(gCmd.gErr));
  } else {
    std::snprintf(line, sizeof line, "%sRequest Sense Command Failed.", gHooks->NewLine());
  }
  PrintText(line);
  return -1;
}

// The length of the CPU-type text: its characters before the first zero.
std::size_t RefCpuLength() {
  std::size_t n = 0;
  while (n < sizeof gDrive.gRefCpu && gDrive.gRefCpu[n] != 0) ++n;
  return n;
}

void SetFwVer() {
  gRelease.gFwVer = static_cast<std::uint16_t>(DefinitionVersion());
}

}  // namespace

unsigned DefinitionVersion() {
  if (Same(gDrive.gRevision, "0000", 4)) return 0;
  // Digits are taken as nibbles and the character at index 1 is never read: "1.07" gives 1 << 8 |
  // (0 * 16 + 7) = 0x107.
  const auto digit = [](char c) { return static_cast<unsigned>(c - '0'); };
  const unsigned high = digit(gDrive.gRevision[0]) & 0xFF;
  const unsigned low = (digit(gDrive.gRevision[2]) * 16 + digit(gDrive.gRevision[3])) & 0xFF;
  return high << 8 | low;
}

int GetDrvInfRom() {
  // The identity lies at one of three places, depending on the firmware.
  if (Failed(RomXfer(0x1000, 64, gImage.pBuff))) return ReportRomError();
  if (Same(gImage.pBuff, kVendorWord, 8)) {
    Take(gImage.pBuff, gImage.pBuff + 16);
    return 0;
  }
  if (Same(gImage.pBuff + 16, kVendorWord, 8)) {
    Take(gImage.pBuff + 16, gImage.pBuff + 32);
    return 0;
  }
  // Neither place in the first read held the vendor word, so the ROM is read at 0x1C000, where
  // only offset 16 is checked.
  if (Failed(RomXfer(0x1C000, 64, gImage.pBuff))) return ReportRomError();
  if (Same(gImage.pBuff + 16, kVendorWord, 8)) {
    Take(gImage.pBuff + 16, gImage.pBuff + 32);
    return 0;
  }
  // The last place holds a binary model field, matched against the three known signatures rather
  // than the vendor word.
  if (Failed(RomXfer(0x1F000, 32, gImage.pBuff))) return ReportRomError();
  if (Same(gImage.pBuff, sigModelA, 16) || Same(gImage.pBuff, sigModelB, 16) ||
      Same(gImage.pBuff, sigModelC, 16)) {
    Take(gImage.pBuff, gImage.pBuff + 16);
    return 0;
  }
  // An unrecognised ROM keeps this text, so a later ChkCurFirm2 comparison against any signature
  // fails.
  std::memcpy(gDrive.gRomModel, kNotRecognised, 16);
  std::memcpy(gDrive.gRomCpu, kNotRecognised, 16);
  return ReportRomError();
}

bool ChkDrvFirm2(std::uint32_t& timeout) {
  const CmdStatus inquiry = InqCmd(gRun.gDevId, gDrive.gInq, timeout);
  if (Failed(inquiry)) {
    gHooks->Say(kMsgInquiryFailed, kStyleError, kDosInquiryWasFailed);
    SetFwVer();
    // A failed inquiry is refused only when it ends the run; otherwise the drive is looked at
    // further.
    return !EndsRun(inquiry);
  }
  // The ROM's reads state their own.
  timeout = TimeoutFor(Step::kReadRom);
  if (GetDrvInfRom() != 0) {
    gHooks->Say(kMsgNoDriveInfo, kStyleError, nullptr);
    SetFwVer();
    return false;
  }
  const int row = ChkInq(gDrive.gInq);
  // -1 means no row matched, and the row already selected stays.
  if (row != -1) SelectDefRow(row);
  SetFwVer();
  return true;
}

FirmwareCheck ChkCurFirm2() {
  if (!Same(gDrive.gVender, gDrive.gInq + 8, 8) || !Same(gDrive.gProductId, gDrive.gInq + 16, 16)) {
    ShowMsgId(kMsgCurrentNotSupported, kStyleConsole);
    return FirmwareCheck::kRefused;
  }
  // Also stops when the definition names "0000", which gives version 0.
  if (DefinitionVersion() <= gDrive.gVer) {
    ShowMsgId(kMsgAlreadyLatestVersion, kStyleConsole);
    return FirmwareCheck::kCurrent;
  }

  // What the ROM and the image must carry, by model code.
  const DvdromModel& model = DvdromModelOf(gDrive.gModel);
  const bool from_definition = model.signature == RomSignature::kDefinition;
  // The definition's enter key and reference CPU are the defaults; models A and B use the binary
  // signatures with sigCpu.
  const unsigned char* rom_model = reinterpret_cast<const unsigned char*>(gDrive.gEnterKey);
  const unsigned char* rom_cpu = reinterpret_cast<const unsigned char*>(gDrive.gRefCpu);
  if (!from_definition) {
    rom_model = model.signature == RomSignature::kModelA ? sigModelA : sigModelB;
    rom_cpu = sigCpu;
  }
  const std::size_t rom_cpu_length =
      model.rom_cpu_length != 0 ? model.rom_cpu_length : RefCpuLength();
  const std::size_t image_model_at = model.image_model_at;
  // Model 10, for example, has its image model at 0x1C010 and its CPU at 0x1C020, and 12 bytes of
  // each are compared.
  const std::size_t image_cpu_at = image_model_at + kImageCpuAfterModel;
  const std::size_t image_length = model.image_length;

  if (!Same(gDrive.gRomModel, rom_model, 16)) {
    ShowMsgId(kMsgModelMismatch, kStyleConsole);
    return FirmwareCheck::kRefused;
  }
  if (!Same(gDrive.gRomCpu, rom_cpu, rom_cpu_length)) {
    ShowMsgId(kMsgCpuMismatch, kStyleConsole);
    return FirmwareCheck::kRefused;
  }
  // The image is compared over image_length bytes, which can be shorter than the 16 compared
  // against the ROM.
  if (!Same(gImage.pText + image_model_at, rom_model, image_length)) {
    ShowMsgId(kMsgModelMismatch, kStyleConsole);
    if (gHooks->ShowsModelPair() && from_definition) {
      char line[48];
      std::snprintf(line, sizeof line, "\n%.16s : %.16s",
                    reinterpret_cast<const char*>(gImage.pText + image_model_at), gDrive.gEnterKey);
      PrintText(line);
    }
    return FirmwareCheck::kRefused;
  }
  if (!Same(gImage.pText + image_cpu_at, rom_cpu, image_length)) {
    ShowMsgId(kMsgBadFirmwareFile, kStyleConsole);
    return FirmwareCheck::kRefused;
  }
  SetFwVer();
  return FirmwareCheck::kGoOn;
}

// Clears the ROM identity and the patch flag, so that the next drive does not find values left by
// this one.
void ResetDvdromState() {
  std::memset(gDrive.gRomModel, 0, sizeof gDrive.gRomModel);
  std::memset(gDrive.gRomCpu, 0, sizeof gDrive.gRomCpu);
  gImage.gPatchLoaded = 0;
}

}  // namespace kelvaro
