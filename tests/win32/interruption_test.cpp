// Ctrl-C, Ctrl-Break and the console events Windows sends kelvaro.exe while
// it updates two DVD-RW drives: held from the first command that changes a
// drive until that drive is done, then the run ends; outside that window, and
// for the events no program can hold, Windows ends the program. The computer
// is kept awake for the window where Windows has SetThreadExecutionState.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "emu/run_record.h"
#include "release/release_facts.h"
#include "tests/support/record_queries.h"
#include "tests/support/scenario_builder.h"
#include "win32/win32_api.h"

namespace kelvaro {
namespace {

using test::Count;
using test::Has;
using test::Json;
using test::ScenarioBuilder;

constexpr const char* kNormalFile = release::kFile;
// How the emulated Windows reports the exit code of a program it ended.
constexpr int kEndedByWindows = static_cast<int>(win32::kStatusControlCExit);

bool OnAspi(const std::string& os) {
  return os == "win95" || os == "win98" || os == "winme";
}

// Two QRX-B10 drives that the release updates, answered Yes for both: D: and
// F: on the NT family, the IDE port driver's master and slave on ASPI.
ScenarioBuilder TwoDrives(const std::string& os) {
  ScenarioBuilder scenario(os);
  scenario.File(kNormalFile, test::DvdrwPart()).Answers({6});
  if (OnAspi(os)) {
    scenario.Set("aspi", {{"adapters", {"ESDI_506"}}});
    scenario.Drive({{"at", "ha0:t0"}}).Drive({{"at", "ha0:t1"}});
  } else {
    scenario.Drive({{"at", "D:"}}).Drive({{"at", "F:"}});
  }
  return scenario;
}

// The piece in the middle of the 2 MiB normal part (the 17th of 32).
Json AtMiddlePiece(const std::string& event) {
  return {{"cdb", "3b07f0"}, {"offset", "0x100000"}, {"event", event}};
}

// Index of the first command whose CDB begins with `prefix`, or the count.
std::size_t FirstWith(const emu::RunRecord& r, const std::string& prefix) {
  for (std::size_t i = 0; i < r.commands.size(); ++i) {
    if (test::CdbHex(r.commands[i]).rfind(prefix, 0) == 0) return i;
  }
  return r.commands.size();
}

struct HeldCase {
  const char* name;
  const char* os;
  const char* event;
  int exit_code;
  const char* words;  // how the program names the event
  const char* first;  // the first drive's place
  const char* second;
};

void PrintTo(const HeldCase& c, std::ostream* os) {
  *os << c.name;
}

class HeldConsoleEvent : public testing::TestWithParam<HeldCase> {};

TEST_P(HeldConsoleEvent, FinishesTheDriveThenEndsTheRun) {
  const HeldCase& c = GetParam();
  const emu::RunRecord r = TwoDrives(c.os).Set("interrupt", AtMiddlePiece(c.event)).Run();
  const std::string first = c.first;

  EXPECT_EQ(r.exit_code, c.exit_code) << r.console;
  EXPECT_FALSE(r.aborted.has_value());
  // Said once, naming the drive, at the piece it followed; the transfer went
  // on after it.
  const std::string note = std::string("\r\n") + c.words + ": the update of the drive at " + first +
                           " goes on; the program stops once the drive at " + first +
                           " is back in its normal firmware.\r\n";
  EXPECT_EQ(Count(r.console, note), 1) << r.console;
  const std::size_t said = r.console.find(note);
  EXPECT_LT(r.console.find("Processing 50%"), said);
  EXPECT_LT(said, r.console.find("Data transfer complete"));
  // The first drive ends on the new firmware.
  EXPECT_EQ(r.drives[0].mode, "normal");
  EXPECT_EQ(r.drives[0].revision, release::kVersion);
  EXPECT_TRUE(Has(r, "Success to update the firmware.\r\nStopped by " + std::string(c.words) +
                         " after the drive at " + first + "; no further drive is started."))
      << r.console;
  // The second drive was found, then never sent a command again.
  EXPECT_FALSE(Has(r, "Start updating the device No.2."));
  const std::size_t first_change = FirstWith(r, "3b");
  for (std::size_t i = first_change; i < r.commands.size(); ++i) {
    EXPECT_EQ(r.commands[i].at, first) << i << " " << test::CdbHex(r.commands[i]);
  }
  EXPECT_EQ(r.drives[1].revision, "1.10");
  // Awake for the one window, and allowed to sleep again after it.
  ASSERT_EQ(r.execution_states.size(), 2u);
  EXPECT_EQ(r.execution_states[0].flags, win32::kEsContinuous | win32::kEsSystemRequired);
  EXPECT_EQ(r.execution_states[1].flags, win32::kEsContinuous);
}

INSTANTIATE_TEST_SUITE_P(
    Win32, HeldConsoleEvent,
    testing::Values(HeldCase{"CtrlCOnXp", "winxp", "ctrl-c", 130, "Ctrl-C", "D:", "F:"},
                    HeldCase{"CtrlBreakOnXp", "winxp", "ctrl-break", 149, "Ctrl-Break", "D:", "F:"},
                    HeldCase{"CtrlCOn98", "win98", "ctrl-c", 130, "Ctrl-C", "ha0:t0", "ha0:t1"},
                    HeldCase{"CtrlBreakOn98", "win98", "ctrl-break", 149, "Ctrl-Break", "ha0:t0",
                             "ha0:t1"}),
    [](const testing::TestParamInfo<HeldCase>& row) { return std::string(row.param.name); });

// A Japanese Windows says it in Japanese.
TEST(HeldConsoleEvent, IsSaidInJapaneseOnCodePage932) {
  const emu::RunRecord r =
      TwoDrives("winxp").Set("codepage", 932).Set("interrupt", AtMiddlePiece("ctrl-c")).Run();
  EXPECT_EQ(r.exit_code, 130);
  EXPECT_EQ(Count(r.console, test::ToCp932("Ctrl-C: ﾄﾞﾗｲﾌﾞD:のｱｯﾌﾟﾃﾞｰﾄは続行します。")), 1)
      << r.console;
  EXPECT_TRUE(Has(r, test::ToCp932("Ctrl-Cにより、ﾄﾞﾗｲﾌﾞD:の後でﾌﾟﾛｸﾞﾗﾑを終了しました。")));
}

// Closing the console window, logging off and shutting down end the program
// once the handlers have returned, whatever they answer: no program can hold
// them, and the drive is left half-way. A limit of Windows, which the
// README states.
class UnholdableConsoleEvent : public testing::TestWithParam<const char*> {};

TEST_P(UnholdableConsoleEvent, EndsTheProgramInTheWindow) {
  const emu::RunRecord r = TwoDrives("winxp").Set("interrupt", AtMiddlePiece(GetParam())).Run();
  EXPECT_EQ(r.exit_code, kEndedByWindows);
  ASSERT_TRUE(r.aborted.has_value());
  EXPECT_NE(r.aborted->find("ended by Windows"), std::string::npos) << *r.aborted;
  EXPECT_FALSE(Has(r, "goes on"));
  // Nothing after the piece that the event followed.
  EXPECT_EQ(test::CdbHex(r.commands.back()).rfind("3b07f010", 0), 0u);
  EXPECT_EQ(r.drives[0].mode, "kernel");
  EXPECT_EQ(r.execution_states.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Win32, UnholdableConsoleEvent,
                         testing::Values("close", "logoff", "shutdown"),
                         [](const testing::TestParamInfo<const char*>& row) {
                           return std::string(row.param);
                         });

// Outside the window no handler is there: Ctrl-C and Ctrl-Break end the
// program at once, as they always did. Before any drive is changed (after
// the first probe of the search), and between two drives (after the second
// drive's disc stop, which comes after the first drive's window).
struct OutsideCase {
  const char* name;
  Json interrupt;
  const char* updated;  // the drives on the new firmware at the end
};

void PrintTo(const OutsideCase& c, std::ostream* os) {
  *os << c.name;
}

class ConsoleEventOutsideTheWindow : public testing::TestWithParam<OutsideCase> {};

TEST_P(ConsoleEventOutsideTheWindow, EndsTheProgramAtOnce) {
  const OutsideCase& c = GetParam();
  const emu::RunRecord r = TwoDrives("winxp").Set("interrupt", c.interrupt).Run();
  EXPECT_EQ(r.exit_code, kEndedByWindows) << r.console;
  EXPECT_FALSE(Has(r, "goes on"));
  std::string updated;
  for (const emu::DriveRecord& d : r.drives) {
    if (d.revision == release::kVersion) updated += d.at;
  }
  EXPECT_EQ(updated, c.updated);
  for (const emu::DriveRecord& d : r.drives) EXPECT_EQ(d.mode, "normal") << d.at;
}

INSTANTIATE_TEST_SUITE_P(
    Win32, ConsoleEventOutsideTheWindow,
    testing::Values(OutsideCase{"CtrlCBeforeAnyDrive", {{"cdb", "12"}, {"event", "ctrl-c"}}, ""},
                    OutsideCase{"CtrlBreakBetweenTwoDrives",
                                {{"cdb", "1b"}, {"nth", 2}, {"event", "ctrl-break"}},
                                "D:"}),
    [](const testing::TestParamInfo<OutsideCase>& row) { return std::string(row.param.name); });

// SetThreadExecutionState brackets each drive's window where Windows has it;
// on Windows 95 and NT 4.0 the program runs without it.
struct AwakeCase {
  const char* os;
  bool has_execution_state;
};

void PrintTo(const AwakeCase& c, std::ostream* os) {
  *os << c.os;
}

class KeepsTheComputerAwake : public testing::TestWithParam<AwakeCase> {};

TEST_P(KeepsTheComputerAwake, ForEachDriveItChanges) {
  const AwakeCase& c = GetParam();
  const emu::RunRecord r = TwoDrives(c.os).Run();
  EXPECT_EQ(r.exit_code, 0) << r.console;
  for (const emu::DriveRecord& d : r.drives) EXPECT_EQ(d.revision, release::kVersion) << d.at;
  if (!c.has_execution_state) {
    EXPECT_TRUE(r.execution_states.empty());
    return;
  }
  ASSERT_EQ(r.execution_states.size(), 4u);
  for (std::size_t drive = 0; drive < 2; ++drive) {
    const emu::ExecutionStateRecord& awake = r.execution_states[2 * drive];
    const emu::ExecutionStateRecord& sleep = r.execution_states[2 * drive + 1];
    EXPECT_EQ(awake.flags, win32::kEsContinuous | win32::kEsSystemRequired);
    EXPECT_EQ(sleep.flags, win32::kEsContinuous);
    // From before the drive's first WRITE BUFFER to after its last command.
    const std::string& at = r.drives[drive].at;
    std::uint64_t first_change = UINT64_MAX;
    std::uint64_t last = 0;
    for (const emu::CommandRecord& cmd : r.commands) {
      if (cmd.at != at) continue;
      if (test::CdbHex(cmd).rfind("3b", 0) == 0 && first_change == UINT64_MAX) {
        first_change = cmd.at_ms;
      }
      last = cmd.at_ms;
    }
    EXPECT_LE(awake.at_ms, first_change) << at;
    EXPECT_GE(sleep.at_ms, last) << at;
  }
  // The second window opens after the first has closed.
  EXPECT_LT(r.execution_states[1].at_ms, r.execution_states[2].at_ms);
}

INSTANTIATE_TEST_SUITE_P(Win32, KeepsTheComputerAwake,
                         testing::Values(AwakeCase{"win95", false}, AwakeCase{"win98", true},
                                         AwakeCase{"winnt4", false}, AwakeCase{"winxp", true}),
                         [](const testing::TestParamInfo<AwakeCase>& row) {
                           return std::string(row.param.os);
                         });

}  // namespace
}  // namespace kelvaro
