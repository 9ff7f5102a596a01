// The example scenarios of examples/, written from the scenario format's
// documentation alone: each runs and ends as its comment says.
#include <gtest/gtest.h>

#include <string>

#include "emu/run_scenario.h"
#include "emu/scenario/scenario_parser.h"
#include "release/release_facts.h"

namespace kelvaro {
namespace {

// Loads a scenario from the examples directory of the source tree, checks that it carries a
// comment and parsed without warnings, then runs it; both checks are non-fatal, so a failing one
// still lets the run and the caller's own checks go on.
emu::RunRecord RunExample(const std::string& name) {
  const emu::Scenario s =
      emu::LoadScenarioFile(std::string(KELVARO_SOURCE_DIR) + "/examples/" + name);
  EXPECT_FALSE(s.comment.empty()) << name;
  EXPECT_TRUE(s.warnings.empty()) << name;
  return emu::RunScenario(s);
}

TEST(Examples, Windows98DvdrwUpdate) {
  const emu::RunRecord r = RunExample("win98-dvdrw-update.json");
  EXPECT_EQ(r.exit_code, 0) << r.console;
  // ASSERT rather than EXPECT, because the next lines index drives[0] and need the size to hold
  // first.
  ASSERT_EQ(r.drives.size(), 1u);
  EXPECT_EQ(r.drives[0].revision, release::kVersion);
  EXPECT_EQ(r.drives[0].mode, "normal");
  EXPECT_FALSE(r.answers_exhausted);
  ASSERT_FALSE(r.commands.empty());
  EXPECT_EQ(r.commands[0].transport, "aspi");
}

TEST(Examples, XpDvdromUpdate) {
  const emu::RunRecord r = RunExample("xp-dvdrom-update.json");
  EXPECT_EQ(r.exit_code, 0) << r.console;
  ASSERT_EQ(r.drives.size(), 1u);
  // The expected revision 1.07 is the example's own release, not release::kVersion, so it is
  // written out.
  EXPECT_EQ(r.drives[0].revision, "1.07");
  EXPECT_NE(r.console.find("Success to update the firmware."), std::string::npos);
}

TEST(Examples, DosPcWithTwoDrives) {
  const emu::RunRecord r = RunExample("dos-two-drives.json");
  EXPECT_EQ(r.exit_code, 0) << r.console;
  ASSERT_EQ(r.drives.size(), 2u);
  EXPECT_EQ(r.drives[0].revision, release::kVersion);  // updated
  EXPECT_EQ(r.drives[1].revision, release::kVersion);  // already current
  EXPECT_NE(r.console.find("FW is already latest version."), std::string::npos);
  EXPECT_TRUE(r.boxes.empty());  // the DOS edition asks nothing
  // pc is optional; the ASSERT stops the test before the dereference when it is absent.
  ASSERT_TRUE(r.pc.has_value());
  EXPECT_TRUE(r.pc->int8_restored);
}

}  // namespace
}  // namespace kelvaro
