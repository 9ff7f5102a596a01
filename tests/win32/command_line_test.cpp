// kelvaro.exe's command line: --version and --help answer before anything
// is started, --drive limits the update and the listing to one drive (and a
// drive that is not there ends the run before any command is sent), and a
// wrong command line is refused with the usage line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/version.h"
#include "release/release_facts.h"
#include "tests/support/record_queries.h"
#include "tests/support/scenario_builder.h"

namespace kelvaro {
namespace {

using test::Has;
using test::Json;
using test::ScenarioBuilder;

// This must match the program's usage line exactly: the help test expects it at the start of the
// console, and the refusal test expects it as the console's last line.
constexpr char kUsage[] =
    "usage: kelvaro [--list] [--drive X:] [--trace FILE] [--ignore-power] [--version] [--help]";

// Three drives on Windows XP, D: and F: of the release and E: another
// maker's; answered Yes to every question.
emu::RunRecord RunOnXp(const std::vector<std::string>& args) {
  return ScenarioBuilder("winxp")
      .File(release::kFile, test::DvdrwPart())
      .Drive({{"at", "D:"}})
      .Drive({{"at", "E:"}, {"kind", "other"}, {"vendor", "OTHERCO "}})
      .Drive({{"at", "F:"}})
      .Answers({6, 6})
      .Set("args", args)
      .Run();
}

// The same on Windows 98, at the IDE port driver's master and slave.
emu::RunRecord RunOn98(const std::vector<std::string>& args) {
  return ScenarioBuilder("win98")
      .Set("aspi", {{"adapters", {"ESDI_506"}}})
      .File(release::kFile, test::DvdrwPart())
      .Drive({{"at", "ha0:t0"}})
      .Drive({{"at", "ha0:t1"}})
      .Answers({6, 6})
      .Set("args", args)
      .Run();
}

// Runs of commands sent to the same place are counted once, so the result gives the order of the
// drives that were visited. For example, D:, D:, F:, D: gives D:, F:, D:.
std::vector<std::string> PlacesSent(const emu::RunRecord& r) {
  std::vector<std::string> places;
  for (const auto& c : r.commands) {
    if (places.empty() || places.back() != c.at) places.push_back(c.at);
  }
  return places;
}

TEST(Win32CommandLine, VersionIsPrintedAlone) {
  const emu::RunRecord r = RunOnXp({"--version"});
  EXPECT_EQ(r.exit_code, 0);
  // Both checks must hold, so a change to kVersionText alone makes the second check fail.
  EXPECT_EQ(r.console, std::string("kelvaro ") + kVersionText + "\r\n");
  EXPECT_EQ(r.console, "kelvaro 2.33H\r\n");
  EXPECT_TRUE(r.commands.empty());
  EXPECT_TRUE(r.boxes.empty());
}

TEST(Win32CommandLine, HelpListsEverySpellingAndTheExitStatuses) {
  for (const char* help : {"--help", "-h"}) {
    const emu::RunRecord r = RunOnXp({help});
    EXPECT_EQ(r.exit_code, 0) << help;
    EXPECT_TRUE(r.commands.empty()) << help;
    EXPECT_TRUE(r.boxes.empty()) << help;
    // rfind with start position 0 returns 0 only when the console begins with the usage line
    // followed by CR LF.
    EXPECT_EQ(r.console.rfind(std::string(kUsage) + "\r\n", 0), 0u) << r.console;
    for (const char* spelling :
         {"--list", "--drive X:", "--drive=X:", "--drive haN:tM", "--trace FILE", "--trace=FILE",
          "--ignore-power", "--version", "--help, -h"}) {
      EXPECT_TRUE(Has(r, spelling)) << spelling;
    }
    // Each status is looked for at the start of a line with its padding, which also checks the
    // column layout of the table.
    for (const char* status :
         {"\r\n  0    ", "\r\n  1    ", "\r\n  2    ", "\r\n  130  stopped by Ctrl-C",
          "\r\n  149  stopped by Ctrl-Break"}) {
      EXPECT_TRUE(Has(r, status)) << status;
    }
    EXPECT_EQ(r.console.find('\n'), r.console.find("\r\n") + 1);  // every line ends in CR LF
    // Counting LF against CR LF shows that every LF, not just the first, comes after a CR.
    EXPECT_EQ(test::Count(r.console, "\n"), test::Count(r.console, "\r\n"));
  }
}

// The arguments given, and the exact message the program must print after "kelvaro: ".
struct RefusedCase {
  std::vector<std::string> args;
  const char* why;
};

TEST(Win32CommandLine, RefusesWhatItDoesNotTakeWithTheUsageLine) {
  for (const RefusedCase& c :
       {RefusedCase{{"--trace", "--list"},
                    "--trace needs a file name, not the option --list (write --trace=--list for "
                    "a name that begins with -)"},
        RefusedCase{{"--drive"}, "--drive needs a drive (E: or ha0:t1)"},
        RefusedCase{{"--drive", "--list"},
                    "--drive needs a drive (E: or ha0:t1), not the option --list (write "
                    "--drive=--list for a name that begins with -)"},
        RefusedCase{{"--drive", "DD:"},
                    "--drive takes a drive letter (E:) or an ASPI adapter and target (ha0:t1), "
                    "not DD:"},
        RefusedCase{{"--drive=ha0:t"},
                    "--drive takes a drive letter (E:) or an ASPI adapter and target (ha0:t1), "
                    "not ha0:t"},
        RefusedCase{{"--power"}, "unknown argument --power"}}) {
    const emu::RunRecord r = RunOnXp(c.args);
    EXPECT_EQ(r.exit_code, 2) << c.why;
    // The console must hold the refusal line and the usage line and nothing else, so nothing is
    // printed before the command line is checked.
    EXPECT_EQ(r.console, std::string("kelvaro: ") + c.why + "\r\n" + kUsage + "\r\n");
    EXPECT_TRUE(r.commands.empty()) << c.why;
  }
}

// Every spelling of the same letter: the drive at F: alone is probed and
// updated; the others receive nothing.
TEST(Win32CommandLine, DriveLimitsTheUpdateToThatDrive) {
  // The spellings cover the separate and the joined form, upper and lower case, and the letter
  // with or without its colon.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--drive", "F:"},
                                               {"--drive=F:"},
                                               {"--drive", "f"},
                                               {"--drive=f:"}}) {
    const emu::RunRecord r = RunOnXp(args);
    EXPECT_EQ(r.exit_code, 0) << args.back() << "\n" << r.console;
    EXPECT_EQ(PlacesSent(r), std::vector<std::string>{"F:"}) << args.back();
    // D: (drives[0]) keeps its old revision and F: (drives[2]) gets the release's, so only the
    // named drive was updated.
    EXPECT_EQ(r.drives[0].revision, "1.10");
    EXPECT_EQ(r.drives[2].revision, release::kVersion);
    // One drive: no question for all drives; the console's own texts as
    // without --drive.
    EXPECT_TRUE(Has(r, "\r\nStart updating the device No.1.\nCurrent Revision>> ")) << r.console;
    EXPECT_FALSE(Has(r, "No.2"));
  }
}

TEST(Win32CommandLine, DriveNamesAnAspiTargetOnWindows98) {
  // The target is given in upper case but recorded as ha0:t1, so the name is matched whatever its
  // case.
  const emu::RunRecord r = RunOn98({"--drive", "HA0:T1"});
  EXPECT_EQ(r.exit_code, 0) << r.console;
  EXPECT_EQ(PlacesSent(r), std::vector<std::string>{"ha0:t1"});
  EXPECT_EQ(r.drives[0].revision, "1.10");
  // drives[0] is the master at ha0:t0, which is left untouched; drives[1] is the slave that was
  // named.
  EXPECT_EQ(r.drives[1].revision, release::kVersion);
}

TEST(Win32CommandLine, DriveLimitsTheListing) {
  const emu::RunRecord r = RunOnXp({"--list", "--drive", "E:"});
  EXPECT_EQ(r.exit_code, 0) << r.console;
  EXPECT_TRUE(Has(r, "\r\nDrive E:\r\n")) << r.console;
  EXPECT_FALSE(Has(r, "Drive D:"));
  EXPECT_FALSE(Has(r, "Drive F:"));
  EXPECT_TRUE(Has(r, "1 drive(s) listed"));
  EXPECT_EQ(PlacesSent(r), std::vector<std::string>{"E:"});
}

// A drive that is not there, or not where this Windows looks, is one line
// naming it, exit status 2, no box, and no command to any drive.
struct MissingCase {
  // Used as the test's name by the lambda at the end of the instantiation, and printed by PrintTo.
  const char* name;
  bool on_98;
  std::vector<std::string> args;
  const char* line;
};

// Makes gtest print a failing row by its name instead of by its bytes.
void PrintTo(const MissingCase& c, std::ostream* os) {
  *os << c.name;
}

class MissingDrive : public testing::TestWithParam<MissingCase> {};

TEST_P(MissingDrive, EndsTheRunBeforeAnyCommand) {
  const MissingCase& c = GetParam();
  const emu::RunRecord r = c.on_98 ? RunOn98(c.args) : RunOnXp(c.args);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_TRUE(Has(r, c.line)) << r.console;
  // The message must be the last thing on the console, so nothing more is printed after the drive
  // is found missing.
  EXPECT_EQ(r.console.substr(r.console.size() - std::string(c.line).size()), c.line);
  EXPECT_TRUE(r.commands.empty());
  EXPECT_TRUE(r.boxes.empty());
  // The general not-found message is not printed along with the named one.
  EXPECT_FALSE(Has(r, "Available target is not found."));
}

// A letter given as `c` is reported as C:. On XP an ASPI target gets a hint about drive letters,
// and on Windows 98 a letter gets the hint about adapter and target. A target that is free on 98
// gets only the plain line.
INSTANTIATE_TEST_SUITE_P(
    Win32, MissingDrive,
    testing::Values(
        MissingCase{"NoDriveAtTheLetter",
                    false,
                    {"--drive", "G:"},
                    "\r\nkelvaro: no drive was found at G:. No drive was changed (kelvaro --list "
                    "shows the drives)."},
        MissingCase{"ALetterTheProgramNeverLooksAt",
                    false,
                    {"--drive", "c"},
                    "\r\nkelvaro: no drive was found at C:. No drive was changed (kelvaro --list "
                    "shows the drives)."},
        MissingCase{"InTheListing",
                    false,
                    {"--list", "--drive=G:"},
                    "\r\nkelvaro: no drive was found at G:. No drive was changed (kelvaro --list "
                    "shows the drives)."},
        MissingCase{"AnAspiTargetOnXp",
                    false,
                    {"--drive", "ha0:t1"},
                    "\r\nkelvaro: no drive was found at ha0:t1; this Windows names the drives by "
                    "their letters (--drive E:). No drive was changed (kelvaro --list shows the "
                    "drives)."},
        MissingCase{"ALetterOn98",
                    true,
                    {"--drive", "D:"},
                    "\r\nkelvaro: no drive was found at D:; Windows 95, 98 and Me name the drives "
                    "by ASPI host adapter and target (--drive ha0:t1). No drive was changed "
                    "(kelvaro --list shows the drives)."},
        MissingCase{"AnEmptyTargetOn98",
                    true,
                    {"--drive", "ha0:t5"},
                    "\r\nkelvaro: no drive was found at ha0:t5. No drive was changed (kelvaro "
                    "--list shows the drives)."}),
    [](const testing::TestParamInfo<MissingCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace kelvaro
