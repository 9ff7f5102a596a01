// One box, many times: a run whose program shows a single box at once (the
// kernel part is missing), repeated by two sessions at the same time on the
// same prefix, with pauses between the runs around the time Wine's desktop
// takes to close once its last program has gone. Each run must have its box
// seen and answered by its own answerer and reported as kelvaro-emu reports
// it: a box must not be lost to another run's answerer, nor opened while the
// desktop comes or goes.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/wine/wine_test_support.h"

namespace kelvaro::wine {
namespace {

void RunAfterPauses(const std::string& scenario, const Json& emu,
                    const std::vector<int>& pauses_ms) {
  WineSession session(std::string(KELVARO_WINE_PREFIXES) + "/win64", Tools64());
  for (int pause_ms : pauses_ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
    try {
      const WineRun run = session.Run(scenario);
      const std::vector<std::string> differences = Differences(emu, run.report);
      EXPECT_TRUE(differences.empty()) << "after a pause of " << pause_ms << " ms:\n"
                                       << Joined(differences);
    } catch (const WineError& e) {
      ADD_FAILURE() << "after a pause of " << pause_ms << " ms: " << e.what();
    }
  }
}

TEST(WineBoxes, EveryRunOfAOneBoxScenarioReportsItsOwnBox) {
  const std::string scenario = ScenarioPath("nt-kernel-part-missing-winxp.json");
  const Json emu = EmuReport(scenario);
  ASSERT_EQ(emu["boxes"].size(), 1u);
  std::thread other(RunAfterPauses, scenario, emu, std::vector<int>{0, 250, 750, 1250});
  RunAfterPauses(scenario, emu, {0, 500, 1000, 1500});
  other.join();
}

}  // namespace
}  // namespace kelvaro::wine
