#include "fuzz/whole_run.h"

#include <cstdio>
#include <cstdlib>

#include "emu/drives/drive_model.h"
#include "emu/drives/intel_hex_image.h"
#include "emu/run_scenario.h"
#include "emu/scenario/scenario_parser.h"

namespace kelvaro::fuzz {

namespace {

// Emulated time no run of these updates comes near: a day.
constexpr std::uint64_t kLongestRunMs = 24ull * 3600 * 1000;

// A DVD-RW release of a 64 KiB normal part (two pieces), so that a run is
// quick.
constexpr char kDvdrw[] = R"({
  "files": {"R5508771.119": {"dvdrw_part": {"size": 65536}}},
  "definition": [{"file": "R5508771.119", "oem": "GENERAL ", "vendor": "QUORLEN ",
                  "product": "DVD-RW  QRX-B10 ", "model": "0x100B", "fw_size": 65536,
                  "upg_type": 1}],
  "answers": [6], )";

constexpr char kDvdrom[] = R"({
  "definition": [{"file": "FIRM.HEX", "vendor": "QUORLEN ", "product": "DVD-ROM QRR-814 ",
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
      "0x2000": "1.06"}}}
  },
  "answers": [6], )";

constexpr char kDvdromDrive[] =
    R"("kind": "dvdrom", "product": "DVD-ROM QRR-814", "revision": "1.06", "rom": "OLD.BIN",
       "rom_revision_offset": 8192, "reflash_ms": 500)";

[[noreturn]] void Fail(const BaseRun& base, const std::string& why, const emu::RunRecord& record) {
  std::fprintf(stderr, "\n%s: %s\nconsole:\n%s\n", base.name, why.c_str(), record.console.c_str());
  std::abort();
}

// The SHA-256 of the image a firmware file holds: a DVD-ROM drive's Intel
// HEX file read as the drive reads it, a DVD-RW part file as it is.
std::string ImageDigest(bool dvdrom, const emu::Bytes& file) {
  if (dvdrom) {
    const emu::Bytes image = emu::ReadRomHexLeniently(file);
    return emu::Sha256Hex(image.data(), image.size());
  }
  return emu::Sha256Hex(file.data(), file.size());
}

BaseRun Make(const char* name, const std::string& family, const std::string& system,
             const std::string& drive, bool dvdrom) {
  BaseRun base;
  base.name = name;
  base.scenario = emu::ParseScenario(family + system + R"(, "drives": [{)" + drive + "}]}", ".");
  base.firmware_file = dvdrom ? "FIRM.HEX" : "R5508771.119";
  base.dvdrom = dvdrom;
  base.image_sha256 = ImageDigest(dvdrom, base.scenario.files.at(base.firmware_file));
  return base;
}

BaseRun* MakeAll() {
  static BaseRun runs[kBaseRuns] = {
      Make("dvdrw-winxp", kDvdrw, R"("os": "winxp")", R"("at": "D:")", false),
      Make("dvdrw-win98", kDvdrw, R"("os": "win98", "aspi": {"adapters": ["ESDI_506"]})",
           R"("at": "ha0:t0")", false),
      Make("dvdrw-dos", kDvdrw, R"("os": "dos")", R"("at": "ide0")", false),
      Make("dvdrom-winxp", kDvdrom, R"("os": "winxp")",
           std::string(R"("at": "D:", )") + kDvdromDrive, true),
      Make("dvdrom-win98", kDvdrom, R"("os": "win98", "aspi": {"adapters": ["ESDI_506"]})",
           std::string(R"("at": "ha0:t0", )") + kDvdromDrive, true),
      Make("dvdrom-dos", kDvdrom, R"("os": "dos")", std::string(R"("at": "ide0", )") + kDvdromDrive,
           true),
      Make("dvdrw-linux", kDvdrw, R"("os": "linux")", R"("at": "/dev/sr0")", false),
      Make("dvdrom-linux", kDvdrom, R"("os": "linux")",
           std::string(R"("at": "/dev/sr0", )") + kDvdromDrive, true),
  };
  for (BaseRun& base : runs) {
    const emu::RunRecord record = emu::RunScenario(base.scenario);
    base.handles = record.handles_at_exit;
    base.memory_blocks = record.memory_blocks_at_exit;
    base.registry_keys = record.registry_keys_at_exit;
    if (record.exit_code != 0 || !ReportedSuccess(record)) {
      Fail(base, "the honest run does not update the drive", record);
    }
    CheckRun(base, base.scenario, record, false);
  }
  return runs;
}

// Whether the drive now holds the firmware file's image whole.
bool HoldsImage(const BaseRun& base, const emu::Scenario& scenario, const emu::RunRecord& record) {
  if (record.drives.empty()) return false;
  const emu::DriveRecord& drive = record.drives.front();
  const emu::Bytes& file = scenario.files.at(base.firmware_file);
  // Most runs send the base run's file itself, whose digest is known.
  const std::string image = file == base.scenario.files.at(base.firmware_file)
                                ? base.image_sha256
                                : ImageDigest(base.dvdrom, file);
  if (base.dvdrom) return drive.rom_sha256 == image;
  return drive.mode == "normal" && drive.normal_sha256 == image;
}

}  // namespace

BaseRun* BaseRuns() {
  static BaseRun* runs = MakeAll();
  return runs;
}

bool ReportedSuccess(const emu::RunRecord& record) {
  return record.console.find("Success to update the firmware.") != std::string::npos;
}

void CheckRun(const BaseRun& base, const emu::Scenario& scenario, const emu::RunRecord& record,
              bool image_may_be_forged) {
  if (record.aborted) Fail(base, "the run could not go on: " + *record.aborted, record);
  // Linux: 3 a drive left unchanged, 4 none found; 0 only when every drive
  // runs the release's firmware. Windows and DOS: 0 or 1.
  const int status = record.exit_code;
  const bool linux_status = scenario.os.is_linux && (status == 3 || status == 4);
  if (status != 0 && status != 1 && !linux_status) {
    Fail(base, "exit code " + std::to_string(status), record);
  }
  if (scenario.os.is_linux && status == 0 && !image_may_be_forged &&
      !HoldsImage(base, scenario, record)) {
    Fail(base, "exit code 0, but the drive does not hold the image whole", record);
  }
  if (record.virtual_ms > kLongestRunMs) {
    Fail(base, "the run took " + std::to_string(record.virtual_ms) + " ms", record);
  }
  if (ReportedSuccess(record) && !image_may_be_forged && !HoldsImage(base, scenario, record)) {
    Fail(base, "success reported, but the drive does not hold the image whole", record);
  }
  if (scenario.os.dos) {
    if (!record.pc || record.pc->timer_divisor != 0 || record.pc->timer_mode != 0x36 ||
        !record.pc->int8_restored) {
      Fail(base, "the timer or its interrupt vector was not restored", record);
    }
  }
  if (record.handles_at_exit > base.handles || record.memory_blocks_at_exit > base.memory_blocks ||
      record.registry_keys_at_exit > base.registry_keys) {
    Fail(base,
         "held at exit: " + std::to_string(record.handles_at_exit) + " handles, " +
             std::to_string(record.memory_blocks_at_exit) + " memory blocks, " +
             std::to_string(record.registry_keys_at_exit) + " registry keys",
         record);
  }
}

}  // namespace kelvaro::fuzz
