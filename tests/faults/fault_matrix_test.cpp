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
#include "emu/run_scenario.h"
#include "emu/scenario/scenario_parser.h"
#include "tests/support/record_queries.h"
#include "tests/support/small_updates.h"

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
  const char* drive;    // the drive's fields besides "at", if any
  const char* file;     // the firmware file the update sends
  std::uint32_t image_size;
  std::uint8_t entry[3];    // WRITE BUFFER into the flashing mode: mode, buffer
  std::uint8_t piece[3];    // ... of a piece of the image
  std::uint8_t reflash[3];  // ... that re-flashes
  bool dvdrom = false;
};

// The small releases, so that each run is quick.
const Family kDvdrw = {"DVD-RW",
                       test::kSmallDvdrwRelease,
                       "",
                       test::kSmallDvdrwFile,
                       0x10000,
                       {0x3B, 0x04, 0xFF},
                       {0x3B, 0x07, 0xF0},
                       {0x3B, 0x05, 0xFF}};

const Family kDvdrom = {
    "DVD-ROM", test::kSmallDvdromRelease, test::kSmallDvdromDrive, test::kSmallDvdromFile,
    0x20000,   {0x3B, 0x01, 0x30},        {0x3B, 0x01, 0xFF},      {0x3B, 0x01, 0x42},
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
  const std::string drive = *family.drive != '\0' ? std::string(", ") + family.drive : "";
  return ParseScenario(std::string("{") + family.release + ", " + edition.system +
                           R"(, "drives": [{"at": ")" + edition.at + "\"" + drive + "}]}",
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
  const bool holds = test::HoldsImage(record, family.dvdrom, digest);
  const int status = record.exit_code;
  if (!test::DocumentedExitStatus(edition.is_linux, status)) {
    return "exit status " + std::to_string(status);
  }
  if (edition.is_linux && status == 0 && !holds) {
    return "exit status 0, but the drive does not hold the image";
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

class FaultMatrix : public testing::TestWithParam<std::tuple<Edition, Family>> {};

TEST_P(FaultMatrix, EveryFaultOfEveryCommandEndsTheRunWithoutAFalseSuccess) {
  const auto& [edition, family] = GetParam();
  const Scenario base = ScenarioOf(edition, family);
  const std::string digest = test::ImageDigest(family.dvdrom, base.files.at(family.file));
  const RunRecord honest = RunScenario(base);
  ASSERT_TRUE(SaidSuccess(honest) && test::HoldsImage(honest, family.dvdrom, digest))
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
                         << test::CdbHex(honest.commands[k]) << "), " << fault_name
                         << "\nconsole:\n"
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
