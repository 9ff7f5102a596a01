// Every command of a whole update, on every edition and for both families,
// meets each fault a drive can throw at it: a check condition, a command
// that never completes, one left unanswered before the drive resets, and
// power lost from that command on. Whatever the fault, the run must end
// with an exit status its edition documents, never say "Success to update
// the firmware." unless the drive holds the whole image, and never order a
// re-flash of an image that did not arrive whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "emu/drive_set.h"
#include "emu/drives/drive_model.h"
#include "emu/drives/intel_hex_image.h"
#include "emu/run_scenario.h"
#include "emu/scenario/scenario_parser.h"

namespace kelvaro::emu {
namespace {

struct Edition {
  const char* name;
  const char* system;  // the scenario's operating system fields
  const char* at;      // where the drive is attached
  bool is_linux = false;
};

const Edition kEditions[] = {
    {"NT", R"("os": "winxp")", "D:"},
    {"ASPI", R"("os": "win98", "aspi": {"adapters": ["ESDI_506"]})", "ha0:t0"},
    {"ASPI-Intel", R"("os": "win98", "aspi": {"adapters": ["intelata"]})", "ha0:t0"},
    {"DOS", R"("os": "dos")", "ide0"},
    {"Linux", R"("os": "linux")", "/dev/sr0", true},
};

struct Family {
  const char* name;
  const char* release;  // the scenario's files, definition and answers
  const char* drive;    // the drive's fields besides "at"
  const char* file;     // the firmware file the update sends
  std::uint32_t image_size;
  std::uint8_t entry[3];    // WRITE BUFFER into the flashing mode: mode, buffer
  std::uint8_t piece[3];    // ... of a piece of the image
  std::uint8_t reflash[3];  // ... that re-flashes
  bool dvdrom = false;
};

// A DVD-RW release of a 64 KiB normal part (two pieces), so that each run
// is quick.
const Family kDvdrw = {"DVD-RW",
                       R"("files": {"R5508771.119": {"dvdrw_part": {"size": 65536}}},
       "definition": [{"file": "R5508771.119", "oem": "GENERAL ", "vendor": "QUORLEN ",
                       "product": "DVD-RW  QRX-B10 ", "model": "0x100B", "fw_size": 65536,
                       "upg_type": 1}],
       "answers": [6])",
                       "",
                       "R5508771.119",
                       0x10000,
                       {0x3B, 0x04, 0xFF},
                       {0x3B, 0x07, 0xF0},
                       {0x3B, 0x05, 0xFF}};

const Family kDvdrom = {
    "DVD-ROM",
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
       "answers": [6])",
    R"(, "kind": "dvdrom", "product": "DVD-ROM QRR-814", "revision": "1.06", "rom": "OLD.BIN",
       "rom_revision_offset": 8192, "reflash_ms": 500)",
    "FIRM.HEX",
    0x20000,
    {0x3B, 0x01, 0x30},
    {0x3B, 0x01, 0xFF},
    {0x3B, 0x01, 0x42},
    true};

// Names, not bytes, where a test's parameters are listed.
inline void PrintTo(const Edition& edition, std::ostream* os) {
  *os << edition.name;
}
inline void PrintTo(const Family& family, std::ostream* os) {
  *os << family.name;
}

struct Fault {
  const char* name;
  FaultReply reply;
};

const Fault kFaults[] = {
    {"check condition", FaultReply::kCheckCondition},
    {"time-out", FaultReply::kTimeout},
    {"no answer then reset", FaultReply::kNoAnswerReset},
    {"power lost from that command on", FaultReply::kPowerOff},
};

Scenario ScenarioOf(const Edition& edition, const Family& family) {
  return ParseScenario(std::string("{") + family.release + ", " + edition.system +
                           R"(, "drives": [{"at": ")" + edition.at + "\"" + family.drive + "}]}",
                       ".");
}

bool Begins(const CommandRecord& c, const std::uint8_t (&prefix)[3]) {
  return c.cdb.size() >= 3 && std::equal(prefix, prefix + 3, c.cdb.begin());
}

std::uint32_t Field24(const std::vector<std::uint8_t>& cdb, std::size_t at) {
  return cdb.size() < at + 3 ? 0 : cdb[at] << 16 | cdb[at + 1] << 8 | cdb[at + 2];
}

// Whether the pieces the drive reported good cover the image from its first
// byte to its last.
bool ImageArrivedWhole(std::vector<std::pair<std::uint32_t, std::uint32_t>> pieces,
                       std::uint32_t image_size) {
  std::sort(pieces.begin(), pieces.end());
  std::uint32_t covered = 0;
  for (const auto& [offset, length] : pieces) {
    if (offset > covered) return false;
    covered = std::max(covered, offset + length);
  }
  return covered >= image_size;
}

// The re-flash commands sent when the pieces received good since the drive
// last entered its flashing mode did not make up the whole image.
std::vector<std::size_t> ReflashesOfPartImages(const RunRecord& record, const Family& family) {
  std::vector<std::size_t> wrong;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pieces;
  for (std::size_t i = 0; i < record.commands.size(); ++i) {
    const CommandRecord& c = record.commands[i];
    if (Begins(c, family.entry)) pieces.clear();
    if (Begins(c, family.piece) && c.status == "good") {
      pieces.emplace_back(Field24(c.cdb, 3), Field24(c.cdb, 6));
    }
    if (Begins(c, family.reflash) && !ImageArrivedWhole(pieces, family.image_size)) {
      wrong.push_back(i + 1);
    }
  }
  return wrong;
}

std::string ImageDigest(const Family& family, const Scenario& scenario) {
  const Bytes& file = scenario.files.at(family.file);
  if (!family.dvdrom) return Sha256Hex(file.data(), file.size());
  const Bytes image = ReadRomHexLeniently(file);
  return Sha256Hex(image.data(), image.size());
}

bool HoldsImage(const RunRecord& record, const Family& family, const std::string& digest) {
  if (record.drives.empty()) return false;
  const DriveRecord& drive = record.drives.front();
  if (family.dvdrom) return drive.rom_sha256 == digest;
  return drive.mode == "normal" && drive.normal_sha256 == digest;
}

bool SaidSuccess(const RunRecord& record) {
  constexpr char kSuccess[] = "Success to update the firmware.";
  if (record.console.find(kSuccess) != std::string::npos) return true;
  return std::any_of(record.boxes.begin(), record.boxes.end(), [&](const BoxRecord& box) {
    return box.text.find(kSuccess) != std::string::npos;
  });
}

// What is wrong with a faulted run, or "" when nothing is.
std::string WhatWentWrong(const RunRecord& record, const Edition& edition, const Family& family,
                          const std::string& digest) {
  if (record.aborted) return "the run did not end: " + *record.aborted;
  const bool holds = HoldsImage(record, family, digest);
  // Windows and DOS: 0 once every drive was gone through, 1 when a failure
  // ended the run. Linux: 0 only when every drive runs the release's
  // firmware; 1 a failed update, 3 a drive left unchanged, 4 none found.
  const int status = record.exit_code;
  if (edition.is_linux) {
    if (status != 0 && status != 1 && status != 3 && status != 4) {
      return "exit status " + std::to_string(status);
    }
    if (status == 0 && !holds) return "exit status 0, but the drive does not hold the image";
  } else if (status != 0 && status != 1) {
    return "exit status " + std::to_string(status);
  }
  if (SaidSuccess(record) && !holds) {
    return "\"Success to update the firmware.\", but the drive does not hold the image whole";
  }
  const std::vector<std::size_t> wrong = ReflashesOfPartImages(record, family);
  if (!wrong.empty()) {
    return "command " + std::to_string(wrong.front()) +
           " re-flashed an image that did not arrive whole";
  }
  return "";
}

std::string Hex(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 0xF];
  }
  return text;
}

class FaultMatrix : public testing::TestWithParam<std::tuple<Edition, Family>> {};

TEST_P(FaultMatrix, EveryFaultOfEveryCommandEndsTheRunWithoutAFalseSuccess) {
  const auto& [edition, family] = GetParam();
  const Scenario base = ScenarioOf(edition, family);
  const std::string digest = ImageDigest(family, base);
  const RunRecord honest = RunScenario(base);
  ASSERT_TRUE(SaidSuccess(honest) && HoldsImage(honest, family, digest))
      << edition.name << ", " << family.name << ": the run without a fault does not update\n"
      << honest.console;
  ASSERT_EQ(WhatWentWrong(honest, edition, family, digest), "");

  // The k-th command is the n-th of the run with its CDB: a fault on that
  // CDB's n-th command strikes it, as the run is the same up to there.
  std::map<std::vector<std::uint8_t>, int> seen;
  for (std::size_t k = 0; k < honest.commands.size(); ++k) {
    const std::vector<std::uint8_t>& cdb = honest.commands[k].cdb;
    const int nth = ++seen[cdb];
    for (const auto& [fault_name, reply] : kFaults) {
      Scenario scenario = base;
      FaultSpec fault;
      fault.cdb_prefix = Bytes(cdb.begin(), cdb.end());
      fault.nth = nth;
      fault.reply = reply;
      scenario.drives.front().faults = {fault};
      const RunRecord record = RunScenario(scenario);
      const std::string why = WhatWentWrong(record, edition, family, digest);
      EXPECT_EQ(why, "") << edition.name << ", " << family.name << ", command " << k + 1 << " ("
                         << Hex(cdb) << "), " << fault_name << "\nconsole:\n"
                         << record.console;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Editions, FaultMatrix,
                         testing::Combine(testing::ValuesIn(kEditions),
                                          testing::Values(kDvdrw, kDvdrom)),
                         [](const testing::TestParamInfo<FaultMatrix::ParamType>& param) {
                           std::string name = std::string(std::get<0>(param.param).name) + "_" +
                                              std::get<1>(param.param).name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace kelvaro::emu
