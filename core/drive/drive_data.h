// The drive being updated: what the enumeration and the checks found of it
// (inquiry data, information block, region state, running version and date,
// the DVD-ROM's ROM identity) and the definition row selected for it.
#pragma once

#include <cstdint>

namespace kelvaro {

struct Drive {
  // As the last commands returned them.
  unsigned char gInq[96]{};       // inquiry data: vendor 8-15, product 16-31,
                                  // revision 32-35, date text from 37
  unsigned char gRwInfo[64]{};    // drive information block (48 bytes read)
  std::uint8_t gRgn[16]{};        // RPC state data (8 bytes read)
  unsigned char gRomModel[16]{};  // DVD-ROM: the ROM's model field, or "Not recognize   "
  unsigned char gRomCpu[16]{};    // DVD-ROM: the ROM's CPU-type field, or "Not recognize   "

  // What the checks learn from them.
  std::uint16_t gCurVer{};  // version of the last drive given to ChkInq
  int gKernel{};            // 1 while the drive is known to run its kernel
  int gOemId{};             // OEM code of the drive's firmware: kOemAtapi or kOemScsi
  int gRwMode = -1;         // -1 unknown, 1 the drive runs its kernel, 0 its normal firmware
  std::uint16_t gVer{};     // running version, 0x119 for 1.19
  std::uint32_t gFwDate{};  // running firmware's date, 0x20YYMMDD
  std::uint16_t gHwRev{};   // hardware revision number of the drive
  int gKrnlUpg{};           // the running firmware needs the kernel updated too
  int gReqUpg{};            // the running firmware needs a newer edition of this program
  int gPatch{};             // the DVD-ROM model that takes the G6 patch

  // The definition row selected for it (SelectDefRow).
  std::uint8_t gSelOemStr{};  // the row's number
  char gFwFile[128]{};
  char gEnterKey[128]{};
  char gVender[16]{};
  char gProductId[16]{};
  char gRevision[4]{};
  char gRefCpu[16]{};
  int gUpgType{};
  std::int32_t gFwSize{};
  int gModel{};
  int gCaution{};
};

// The drive being updated. It outlives the calls that fill it: the
// enumeration fills it, the checks and the update procedure of that drive
// read it, and the listing reads it after them.
extern Drive gDrive;

// OEM codes of a DVD-RW drive's firmware, by its hardware revision.
inline constexpr int kOemAtapi = 0x100;
inline constexpr int kOemScsi = 0x300;  // hardware revision "SCSI..."

void ResetDriveData();

}  // namespace kelvaro
