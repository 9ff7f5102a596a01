// The real KELVARO.COM on the CPU emulator against kelvaro-emu's own run of
// the DOS edition, scenario by scenario: exit code, console bytes, every drive
// command with its time-out, the drives' final firmware, the timer and vector
// at exit, what was still held, and the emulated time the run took; and the
// stack the real program wrote, within its build's bound.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "emu/report/report_json.h"
#include "emu/run_scenario.h"
#include "emu/scenario/scenario_parser.h"
#include "tests/support/small_updates.h"
#include "tests/unicorn/com_run.h"

namespace kelvaro::unicorn {
namespace {

const ComPrograms kPrograms{KELVARO_COM_PATH, KELDEF_COM_PATH, KELCHECK_COM_PATH};

class ComDiff : public testing::TestWithParam<const char*> {};

TEST_P(ComDiff, TheRealProgramDoesWhatTheEmulatedEditionDoes) {
  const std::string path = std::string(KELVARO_DOS_SCENARIOS) + "/" + GetParam() + ".json";
  const emu::Scenario scenario = emu::LoadScenarioFile(path);
  ComStack stack;
  const emu::RunRecord real = RunCom(scenario, kPrograms, {}, true, &stack);
  const emu::RunRecord emulated = emu::RunScenario(scenario);
  ASSERT_FALSE(real.aborted) << *real.aborted << "\n" << real.console;
  ASSERT_FALSE(emulated.aborted) << *emulated.aborted;

  const auto a = nlohmann::json::parse(emu::ReportJson(real));
  const auto b = nlohmann::json::parse(emu::ReportJson(emulated));
  for (const auto& [field, value] : b.items()) {
    EXPECT_EQ(a.value(field, nlohmann::json()), value) << "field " << field;
  }
  EXPECT_EQ(a.size(), b.size());
  // The timer is back at the BIOS rate with the BIOS handler, and every tick
  // was ended once.
  EXPECT_EQ(a["pc"]["timer_divisor"], 0);
  EXPECT_TRUE(a["pc"]["int8_restored"]);
  EXPECT_EQ(a["pc"]["stray_eois"], 0);
  // The stack the run wrote is within what the build's check of the call
  // graphs allowed for.
  EXPECT_GT(stack.written, 0u);
  EXPECT_LE(stack.written, stack.bound);
  RecordProperty("stack_written", static_cast<int>(stack.written));
  RecordProperty("stack_bound", static_cast<int>(stack.bound));
}

INSTANTIATE_TEST_SUITE_P(DosScenarios, ComDiff,
                         testing::Values("dvdrw-update", "dvdrom-update", "four-positions",
                                         "no-drive", "alloc-fails", "hardware-refused",
                                         "already-latest", "disc-inserted", "failed-block",
                                         "missing-file", "stay-in-kernel", "kernel-part-read-error",
                                         "unknown-argument", "old-date-kept", "alloc-fails-list",
                                         "release-files-right", "release-files-flipped-byte",
                                         "release-files-three-mib", "release-files-short-kernel",
                                         "region-check-timed-out", "reflash-timed-out",
                                         "../../scenarios/list/dos-four-drives"),
                         [](const testing::TestParamInfo<const char*>& param) {
                           std::string name = param.param;
                           name = name.substr(name.find_last_of('/') + 1);
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

// The emulated PC passes over the program's polls: a run is the same, to the
// microsecond of each command and tick, as one where every round is run.
TEST(ComPolls, PassingOverThemChangesNothingTheProgramSees) {
  // A failed piece, and a whole update of a 64 KiB part (run by the test
  // build, which takes the row): every round of a whole 2 MiB update on the
  // CPU emulator would take seconds.
  const std::pair<const char*, emu::Scenario> runs[] = {
      {"failed-block",
       emu::LoadScenarioFile(std::string(KELVARO_DOS_SCENARIOS) + "/failed-block.json")},
      {"small update",
       emu::ParseScenario(std::string(R"({"os": "dos", )") + test::kSmallDvdrwRelease +
                              R"(, "drives": [{"at": "ide0"}]})",
                          ".")},
  };
  for (const auto& [name, scenario] : runs) {
    const emu::RunRecord skipped = RunCom(scenario, kPrograms, {}, true);
    const emu::RunRecord every_round = RunCom(scenario, kPrograms, {}, false);
    ASSERT_FALSE(every_round.aborted) << name << ": " << *every_round.aborted;
    EXPECT_EQ(emu::ReportJson(skipped), emu::ReportJson(every_round)) << name;
  }
}

}  // namespace
}  // namespace kelvaro::unicorn
