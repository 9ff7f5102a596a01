// The DOS edition as kelvaro-emu runs it, with its polling loops passed over
// up to each event: every run is the same, to the microsecond of each command
// and to each byte of its report, as when every round is run. The runs
// include positions without a drive, where commands fail at once and look
// like a poll, commands that never end, and whole updates.
#include <gtest/gtest.h>

#include <string>

#include "emu/drive_set.h"
#include "emu/report/report_json.h"
#include "emu/run_scenario.h"
#include "emu/scenario/scenario_parser.h"

namespace kelvaro::emu {
namespace {

RunRecord Run(const Scenario& scenario, bool pass_polls) {
  return RunScenario(scenario, MakeDrive, nullptr, pass_polls);
}

void ExpectSameRuns(const Scenario& scenario, const std::string& name) {
  const RunRecord passed = Run(scenario, true);
  const RunRecord every_round = Run(scenario, false);
  ASSERT_FALSE(every_round.aborted) << name << ": " << *every_round.aborted;
  EXPECT_EQ(ReportJson(passed), ReportJson(every_round)) << name;
}

TEST(DosPolls, PassingOverThemChangesNothingInWholeRuns) {
  // Four positions, two of them without a target; a failed block; a
  // DVD-ROM update whose re-flash never ends; a drive that stays in its
  // kernel.
  for (const char* name :
       {"four-positions", "failed-block", "reflash-timed-out", "stay-in-kernel"}) {
    ExpectSameRuns(LoadScenarioFile(std::string(KELVARO_SOURCE_DIR) + "/tests/unicorn/scenarios/" +
                                    name + ".json"),
                   name);
  }
}

TEST(DosPolls, PassingOverThemChangesNothingWhenACommandNeverEnds) {
  ExpectSameRuns(ParseScenario(R"({"os": "dos", "files": {"@releaseFile": {"dvdrw_part": {}}},
      "drives": [{"at": "ide2", "faults": [{"cdb": "12", "reply": "timeout"}]}]})",
                               "."),
                 "INQUIRY never ends");
}

}  // namespace
}  // namespace kelvaro::emu
