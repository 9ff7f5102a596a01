// kelvaro.exe does not change a drive on a computer whose battery is nearly
// empty: below 30 %, on the battery, each drive is refused with a line and a
// warning box that name it, and the run goes on to the next drive.
// --ignore-power overrides that.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/catalogue/catalogue.h"
#include "core/edition/edition_hooks.h"
#include "core/run/run_state.h"
#include "emu/run_scenario.h"
#include "emu/scenario/scenario_parser.h"
#include "release/release_facts.h"
#include "tests/support/null_win32_api.h"
#include "tests/support/record_queries.h"
#include "tests/support/scenario_builder.h"
#include "win32/power_check.h"
#include "win32/win32_edition.h"
#include "win32/win32_hooks.h"
#include "win32/win32_state.h"

namespace kelvaro {
namespace {

using test::Has;
using test::Json;
using test::ScenarioBuilder;

constexpr char kLowBatteryLine[] =
    " is not updated: the computer runs on its battery at %d %. Connect the charger and run the "
    "update again (kelvaro --ignore-power updates on the battery).";

// Builds the exact console line and box text for one refused drive: CR LF, "The drive at ", the
// place, then the template with its first "%d" replaced by the percent. For ("D:", 20) that gives
// "...runs on its battery at 20 %. Connect the charger...". The " %." after the number is not a
// "%d", so it stays as written.
std::string LowBatteryLine(const std::string& place, int percent) {
  std::string line = "\r\nThe drive at " + place + kLowBatteryLine;
  line.replace(line.find("%d"), 2, std::to_string(percent));
  return line;
}

// Counts the recorded commands whose CDB begins with opcode 3Bh (WRITE BUFFER) on any drive. Zero
// means nothing was written to either drive in any mode.
int WriteBuffers(const emu::RunRecord& r) {
  int n = 0;
  for (const auto& c : r.commands) n += test::CdbHex(c).rfind("3b", 0) == 0 ? 1 : 0;
  return n;
}

// One row of the battery rule. battery is the JSON handed to the scenario ("percent", and "ac" for
// the charger). args are extra command-line arguments. refused says whether both drives must be
// turned away.
struct PowerCase {
  const char* name;
  const char* os;
  Json battery;
  std::vector<std::string> args;
  bool refused;
};

void PrintTo(const PowerCase& c, std::ostream* os) {
  *os << c.name;
}

class BatteryBeforeTheChange : public testing::TestWithParam<PowerCase> {};

TEST_P(BatteryBeforeTheChange, RefusesEachDriveBelowThirtyPercentOnTheBattery) {
  const PowerCase& c = GetParam();
  // Only the "win98" row goes through ASPI, with its drives at the IDE port driver's master and
  // slave; every other row uses D: and F:.
  const bool aspi = std::string(c.os) == "win98";
  const std::vector<std::string> places =
      aspi ? std::vector<std::string>{"ha0:t0", "ha0:t1"} : std::vector<std::string>{"D:", "F:"};
  ScenarioBuilder scenario(c.os);
  if (aspi) scenario.Set("aspi", {{"adapters", {"ESDI_506"}}});
  const emu::RunRecord r = scenario.File(release::kFile, test::DvdrwPart())
                               .Drive({{"at", places[0]}})
                               .Drive({{"at", places[1]}})
                               .Answers({6})
                               .Set("battery", c.battery)
                               .Set("args", c.args)
                               .Run();
  // A refusal does not fail the run: the exit code is 0 whether the drives were refused or
  // updated.
  EXPECT_EQ(r.exit_code, 0) << r.console;
  // Rows at 30 % or more, on the charger, or with --ignore-power: no refusal text appears, and
  // both drives end on the release version.
  if (!c.refused) {
    EXPECT_FALSE(Has(r, "is not updated: the computer runs on its battery")) << r.console;
    for (const emu::DriveRecord& d : r.drives) EXPECT_EQ(d.revision, release::kVersion) << d.at;
    return;
  }
  // Each drive in turn: its line and its warning box, and nothing written.
  const int percent = c.battery["percent"].get<int>();
  // Box 0 is the single question, so the warning for drive i is box 1 + i; its text is the same
  // line the console shows.
  ASSERT_EQ(r.boxes.size(), 3u);  // the question for both drives, then one box each
  for (std::size_t i = 0; i < places.size(); ++i) {
    const std::string line = LowBatteryLine(places[i], percent);
    EXPECT_TRUE(Has(r, line)) << r.console;
    EXPECT_EQ(r.boxes[1 + i].flags, MsgBoxFlags(kStyleWarning));
    EXPECT_EQ(r.boxes[1 + i].text, line);
  }
  // The run still reaches the second drive after the first is refused.
  EXPECT_TRUE(Has(r, "Start updating the device No.2."));
  EXPECT_EQ(WriteBuffers(r), 0);
  for (const emu::DriveRecord& d : r.drives) EXPECT_EQ(d.revision, "1.10") << d.at;
  // No SetThreadExecutionState call is recorded, so the refusal comes before any window that would
  // keep the computer awake.
  EXPECT_TRUE(r.execution_states.empty());
}

// The rows pin the threshold: 29 % is refused and 30 % is allowed, so only a charge strictly below
// 30 refuses. With 20 %, the charger or --ignore-power each allow the update.
INSTANTIATE_TEST_SUITE_P(
    Win32, BatteryBeforeTheChange,
    testing::Values(
        PowerCase{"TwentyOnBattery", "winxp", {{"percent", 20}}, {}, true},
        PowerCase{"TwentyNineOnBatteryOn98", "win98", {{"percent", 29}}, {}, true},
        PowerCase{"ThirtyOnBattery", "winxp", {{"percent", 30}}, {}, false},
        PowerCase{"FiftyOnBattery", "winxp", {{"percent", 50}}, {}, false},
        PowerCase{"TwentyWithTheCharger", "winxp", {{"percent", 20}, {"ac", true}}, {}, false},
        PowerCase{"TwentyIgnored", "winxp", {{"percent", 20}}, {"--ignore-power"}, false}),
    [](const testing::TestParamInfo<PowerCase>& row) { return std::string(row.param.name); });

// The DVD-ROM update asks the battery before its update mode, too.
TEST(BatteryBeforeTheChange, RefusesTheDvdromUpdate) {
  // Loads an example scenario from the source tree and changes only its battery, to a 10 % charge.
  emu::Scenario s =
      emu::LoadScenarioFile(std::string(KELVARO_SOURCE_DIR) + "/examples/xp-dvdrom-update.json");
  s.battery = emu::BatterySpec{10, false};
  const emu::RunRecord r = emu::RunScenario(s);
  EXPECT_EQ(r.exit_code, 0) << r.console;
  EXPECT_TRUE(Has(r, LowBatteryLine("E:", 10))) << r.console;
  EXPECT_EQ(WriteBuffers(r), 0);
  // Equal ROM hashes at start and end show the DVD-ROM firmware was left as it was.
  EXPECT_EQ(r.drives[0].rom_sha256, r.drives_at_start[0].rom_sha256);
}

// What Windows reports, at the edges of the rule: an unknown charge (255)
// or an unknown line status never refuses.
class ReportedPower final : public test::NullWin32Api {
 public:
  // Holds one fixed status. Each GetSystemPowerStatus call copies it out and reports success, so
  // the rule is checked without an emulated run.
  explicit ReportedPower(win32::SystemPowerStatus status) : status_(status) {}
  bool GetSystemPowerStatus(win32::SystemPowerStatus* status) override {
    *status = status_;
    return true;
  }

 private:
  win32::SystemPowerStatus status_;
};

// Only line status 0 with a charge below 30 refuses: (0, 29) is refused, while (0, 30), (0, 255),
// (1, 5) and (255, 5) are allowed.
TEST(PowerAllowsChange, ReadsTheLineStatusAndTheCharge) {
  struct Row {
    std::uint8_t line;
    std::uint8_t percent;
    bool allowed;
  };
  for (const Row& row : {Row{0, 29, false}, Row{0, 30, true}, Row{0, 255, true}, Row{1, 5, true},
                         Row{255, 5, true}}) {
    // Line status goes in the first field and the charge in the third; every other field is zero.
    ReportedPower api({row.line, 0, row.percent, 0, 0, 0});
    win32::Win32Edition edition(api);
    BindAccess(PartsOf(edition));
    gHooks = &win32::Win32Hooks();
    // Each row starts from reset Win32 state, so the gIgnorePower set in the row before does not
    // carry over.
    win32::ResetWin32State();
    EXPECT_EQ(win32::PowerAllowsChange("D:"), row.allowed)
        << int(row.line) << " " << int(row.percent);
    // With the ignore flag set, the same reported status is allowed for every row.
    win32::gWin32.gIgnorePower = true;
    EXPECT_TRUE(win32::PowerAllowsChange("D:"));
    win32::ResetWin32State();
    // Unbinds before api and edition leave scope at the end of the loop body, so no access stays
    // bound to them.
    UnbindAccess();
  }
}

}  // namespace
}  // namespace kelvaro
