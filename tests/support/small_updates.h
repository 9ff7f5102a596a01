// Small releases for whole updates that run many times over (the fault
// matrix, the fuzz targets, the real DOS program's trace and poll checks): a
// DVD-RW normal part of 64 KiB (two pieces) and a DVD-ROM image of 128 KiB,
// each given by the test builds' definition row. Each release is a run of
// scenario members (files, definition, the answer that goes on), to be put
// between braces with the operating system and the drives; the DVD-ROM drive
// is given by its fields besides "at". Also what tells, from a run's record,
// that a drive now holds a release's image.
#pragma once

#include <string>

#include "emu/drives/drive_model.h"
#include "emu/drives/intel_hex_image.h"
#include "emu/run_record.h"

namespace kelvaro::test {

inline constexpr char kSmallDvdrwFile[] = "R5508771.119";
inline constexpr char kSmallDvdrwRelease[] =
    R"("files": {"R5508771.119": {"dvdrw_part": {"size": 65536}}},
       "definition": [{"file": "R5508771.119", "oem": "GENERAL ", "vendor": "QUORLEN ",
                       "product": "DVD-RW  QRX-B10 ", "model": "0x100B", "fw_size": 65536,
                       "upg_type": 1}],
       "answers": [6])";

inline constexpr char kSmallDvdromFile[] = "FIRM.HEX";
inline constexpr char kSmallDvdromRelease[] =
    R"("definition": [{"file": "FIRM.HEX", "vendor": "QUORLEN ", "product": "DVD-ROM QRR-814 ",
                       "enter_key": "QUORLEN QRR-814 ", "revision": "1.07", "ref_cpu": "CPU-A1",
                       "model": 3, "fw_size": "0x20000"}],
       "files": {
         "FIRM.HEX": {"hex_of": {"size": 131072, "seed": 5, "fields": {
           "0x1000": "QUORLEN QRR-814 ",
           "0x1010": "CPU-A1\u0000\u0000\u0000\u0000\u0000\u0000\u0000\u0000\u0000\u0000",
           "0x2000": "1.07"}}},
         "OLD.BIN": {"bin_of": {"size": 131072, "seed": 9, "fields": {
           "0x1000": "QUORLEN QRR-814 ",
           "0x1010": "CPU-A1\u0000\u0000\u0000\u0000\u0000\u0000\u0000\u0000\u0000\u0000",
           "0x2000": "1.06"}}}},
       "answers": [6])";
// A drive of the release's model at revision 1.06, whose re-flash takes
// half a second.
inline constexpr char kSmallDvdromDrive[] =
    R"("kind": "dvdrom", "product": "DVD-ROM QRR-814", "revision": "1.06", "rom": "OLD.BIN",
       "rom_revision_offset": 8192, "reflash_ms": 500)";

// The SHA-256 of the image a firmware file holds: a DVD-ROM drive's Intel
// HEX file read as the drive reads it, a DVD-RW part file as it is.
inline std::string ImageDigest(bool dvdrom, const emu::Bytes& file) {
  if (dvdrom) {
    const emu::Bytes image = emu::ReadRomHexLeniently(file);
    return emu::Sha256Hex(image.data(), image.size());
  }
  return emu::Sha256Hex(file.data(), file.size());
}

// Whether the run's first drive now holds the image of that digest whole:
// a DVD-ROM drive in its ROM, a DVD-RW drive as the normal firmware it runs.
inline bool HoldsImage(const emu::RunRecord& record, bool dvdrom, const std::string& digest) {
  if (record.drives.empty()) return false;
  const emu::DriveRecord& drive = record.drives.front();
  if (dvdrom) return drive.rom_sha256 == digest;
  return drive.mode == "normal" && drive.normal_sha256 == digest;
}

// The exit statuses an edition documents for a run that went through its
// drives: 0 or 1 on Windows and DOS; on Linux also 3 (a drive left
// unchanged) and 4 (none found). Linux's 0 also says that every drive runs
// the release's firmware, which the caller checks against the drive.
inline bool DocumentedExitStatus(bool is_linux, int status) {
  return status == 0 || status == 1 || (is_linux && (status == 3 || status == 4));
}

}  // namespace kelvaro::test
