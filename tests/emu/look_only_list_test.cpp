// The look-only mode (--list, /L under DOS) on PCs of five or four drives, and
// the refusal of arguments an edition does not take. The scenarios lie in
// tests/scenarios/list/ for anyone to run with kelvaro-emu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/dos_options.h"
#include "emu/run_scenario.h"
#include "emu/scenario/scenario_parser.h"
#include "release/release_facts.h"
#include "tests/support/emu_run.h"
#include "tests/support/record_queries.h"
#include "tests/support/scenario_builder.h"

namespace kelvaro {
namespace {

struct Listed {
  const char* place;
  std::string verdict;  // the start of the drive's Update line, after "Update      : "
  bool updates;         // an update run on the same PC updates it
};

struct ListCase {
  const char* name;
  const char* file;
  std::vector<std::string> update_args;  // the same PC's update run, unattended
  std::vector<Listed> drives;
};

emu::Scenario LoadListScenario(const char* file) {
  return emu::LoadScenarioFile(std::string(KELVARO_SOURCE_DIR) + "/tests/scenarios/list/" + file);
}

// The Update line of the block of the drive at `place` (lines end in CR LF,
// or LF under DOS).
std::string VerdictOf(const std::string& console, const std::string& place) {
  std::size_t block = console.find("Drive " + place + "\r\n");
  if (block == std::string::npos) block = console.find("Drive " + place + "\n");
  if (block == std::string::npos) return "(no block)";
  const std::string head = "  Update      : ";
  const std::size_t line = console.find(head, block);
  if (line == std::string::npos) return "(no verdict)";
  std::size_t end = console.find('\n', line);
  if (end > 0 && console[end - 1] == '\r') --end;
  return console.substr(line + head.size(), end - line - head.size());
}

bool SameFirmware(const emu::DriveRecord& a, const emu::DriveRecord& b) {
  return a.mode == b.mode && a.revision == b.revision && a.date == b.date &&
         a.normal_sha256 == b.normal_sha256 && a.kernel_sha256 == b.kernel_sha256 &&
         a.rom_sha256 == b.rom_sha256;
}

class LookOnlyList : public ::testing::TestWithParam<ListCase> {};

TEST_P(LookOnlyList, ListsEveryDriveWithItsVerdictAndChangesNone) {
  const ListCase& c = GetParam();
  const emu::RunRecord r = emu::RunScenario(LoadListScenario(c.file));
  EXPECT_EQ(r.exit_code, 0) << r.console;
  EXPECT_TRUE(r.boxes.empty());
  EXPECT_FALSE(r.answers_exhausted);
  for (const Listed& d : c.drives) {
    EXPECT_EQ(VerdictOf(r.console, d.place).rfind(d.verdict, 0), 0u)
        << d.place << ": " << VerdictOf(r.console, d.place);
  }
  EXPECT_NE(r.console.find(std::to_string(c.drives.size()) + " drive(s) listed"),
            std::string::npos);
  // Only reading commands: no WRITE BUFFER (mode switches and transfers
  // alike) and no START STOP UNIT, though the update stops a disc first.
  for (const auto& cmd : r.commands) {
    const std::string cdb = test::CdbHex(cmd);
    EXPECT_NE(cdb.substr(0, 2), "3b") << cmd.at << " " << cdb;
    EXPECT_NE(cdb.substr(0, 2), "1b") << cmd.at << " " << cdb;
    EXPECT_NE(cmd.dir, "out") << cmd.at << " " << cdb;
  }
  ASSERT_EQ(r.drives.size(), r.drives_at_start.size());
  for (std::size_t i = 0; i < r.drives.size(); ++i) {
    EXPECT_TRUE(SameFirmware(r.drives[i], r.drives_at_start[i])) << r.drives[i].at;
  }
}

// The listing's verdict is the one the update reaches: the same PC without
// --list updates exactly the drives listed as "would update".
TEST_P(LookOnlyList, UpdateRunAgreesWithTheListing) {
  const ListCase& c = GetParam();
  emu::Scenario s = LoadListScenario(c.file);
  s.args = c.update_args;
  s.answers = {6, 6, 6, 6, 6, 6};
  const emu::RunRecord r = emu::RunScenario(s);
  ASSERT_EQ(r.drives.size(), c.drives.size());
  for (std::size_t i = 0; i < c.drives.size(); ++i) {
    EXPECT_EQ(r.drives[i].at, c.drives[i].place);
    EXPECT_EQ(r.drives[i].revision != r.drives_at_start[i].revision, c.drives[i].updates)
        << c.drives[i].place << "\n"
        << r.console;
  }
}

const std::string kWould =
    std::string("would update from \"1.10\" to \"") + release::kVersion + "\"";
constexpr char kCurrent[] = "already current: ";
constexpr char kNotApplied[] = "not updated: this release does not apply to it";

INSTANTIATE_TEST_SUITE_P(
    FourEditions, LookOnlyList,
    ::testing::Values(
        ListCase{"XpPassThrough",
                 "xp-five-drives.json",
                 {},
                 {{"D:", kWould, true},
                  {"E:", kCurrent, false},
                  {"F:", "refused: Hardware Revision is not matched.", false},
                  {"G:", kNotApplied, false},
                  {"H:", kNotApplied, false}}},
        ListCase{"Windows98Aspi",
                 "win98-five-drives.json",
                 {},
                 {{"ha0:t0", kWould, true},
                  {"ha0:t1", kCurrent, false},
                  {"ha1:t0",
                   "refused, and an update run would end here: The firmware of target drive is "
                   "not correct F/W.",
                   false},
                  {"ha1:t1", kNotApplied, false},
                  {"ha2:t3", kNotApplied, false}}},
        ListCase{"Linux",
                 "linux-five-drives.json",
                 {"--yes"},
                 {{"/dev/sr0", kWould, true},
                  {"/dev/sr1", kCurrent, false},
                  {"/dev/sr2", "refused: Model name of kernel part is not macthed.", false},
                  {"/dev/sr3", kNotApplied, false},
                  {"/dev/sr4", kNotApplied, false},
                  {"/dev/sr5", "refused: /dev/sr5 is mounted on /media/cdrom;", false}}},
        ListCase{"Dos",
                 "dos-four-drives.json",
                 {},
                 {{"ide0", kWould, true},
                  {"ide1", kCurrent, false},
                  {"ide2", "refused: Hardware Revision is not macthed.", false},
                  {"ide3", kNotApplied, false}}}),
    [](const ::testing::TestParamInfo<ListCase>& p) { return std::string(p.param.name); });

// A DVD-ROM release: the drive's ROM is read for its identity and compared
// with the image, and nothing else is sent.
TEST(LookOnlyListing, DvdromReleaseReadsTheRomOnly) {
  emu::Scenario s =
      emu::LoadScenarioFile(std::string(KELVARO_SOURCE_DIR) + "/examples/xp-dvdrom-update.json");
  s.args = {"--list"};
  const emu::RunRecord r = emu::RunScenario(s);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(VerdictOf(r.console, "E:"), "would update from \"1.06\" to \"1.07\"") << r.console;
  EXPECT_NE(r.console.find("  ROM identity: model \"QUORLEN QRR-814 \", CPU \"CPU-A1\""),
            std::string::npos)
      << r.console;
  EXPECT_NE(r.console.find("  Family      : DVD-ROM"), std::string::npos);
  bool read_rom = false;
  for (const auto& cmd : r.commands) {
    const std::string cdb = test::CdbHex(cmd);
    EXPECT_NE(cdb.substr(0, 2), "3b") << cdb;
    if (cdb.substr(0, 6) == "3c0180") read_rom = true;
  }
  EXPECT_TRUE(read_rom);
  ASSERT_EQ(r.drives.size(), 1u);
  EXPECT_EQ(r.drives[0].rom_sha256, r.drives_at_start[0].rom_sha256);
}

// The family of the definition's first row names the procedure for every
// drive: a DVD-ROM drive of a second row goes through the DVD-RW checks, and
// the listing says why that ends an update run, from the first failure on.
TEST(LookOnlyListing, DriveOfAnotherFamilyIsJudgedByTheRunsProcedure) {
  const emu::RunRecord r = test::RunJson(R"({"os":"winxp","args":["--list"],
    "definition":[
      {"file":"@releaseFile","oem":"GENERAL ","vendor":"QUORLEN ","product":"DVD-RW  QRX-B10 ",
       "upg_type":1,"fw_size":"0x200000","model":"0x100B","rel_date":"0x20051201"},
      {"file":"FIRM.HEX","vendor":"QUORLEN ","product":"DVD-ROM QRR-814 ","revision":"1.07",
       "enter_key":"QUORLEN QRR-814 ","ref_cpu":"CPU-A1","model":3,"fw_size":"0x20000"}],
    "files":{"@releaseFile":{"dvdrw_part":{}}},
    "drives":[{"at":"D:","kind":"dvdrom","product":"DVD-ROM QRR-814","revision":"1.06"},
              {"at":"E:","revision":"1.10"}]})");
  EXPECT_NE(r.console.find("  Family      : DVD-ROM"), std::string::npos) << r.console;
  EXPECT_EQ(VerdictOf(r.console, "D:"),
            "refused, and an update run would end here: Failed to get a drive information.")
      << r.console;
  EXPECT_EQ(VerdictOf(r.console, "E:"), kWould);
}

// A missing firmware file is the refusal of every DVD-RW drive, and one that
// would end an update run.
TEST(LookOnlyListing, NoImageFileIsARefusalThatEndsTheRun) {
  const emu::RunRecord r =
      test::RunJson(R"({"os":"winxp","args":["--list"],"drives":[{"at":"D:","revision":"1.10"}]})");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(VerdictOf(r.console, "D:").rfind("refused, and an update run would end here: ", 0), 0u)
      << r.console;
  EXPECT_NE(r.console.find(std::string("(File Name : ") + release::kFile + ")"), std::string::npos)
      << r.console;
  EXPECT_TRUE(r.boxes.empty());
}

TEST(LookOnlyListing, NoDriveIsAListingOfNone) {
  const emu::RunRecord r = test::RunJson(R"({"os":"dos","args":["/l"]})");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.console.find("0 drive(s) listed"), std::string::npos) << r.console;
  EXPECT_EQ(r.console.find("Available target is not found"), std::string::npos);
}

// A QRR-716 on revision 1.06 takes the G6 patch: a look at it loads the patch
// as the update does, and says only the verdict's own words, which are the
// ones the update run says.
struct PatchCase {
  const char* name;
  const char* row_revision;  // the version the definition would install
  const char* rom;           // the drive's ROM
  bool patch_file;           // G6PATCH.HEX is beside the program
  const char* verdict;       // the Update line after "Update      : "
  bool updates;              // an update run on the same PC updates it
  // The Linux program names the file it could not read, and where, first.
  const char* linux_verdict = nullptr;
};

std::string PatchScenario(const std::string& os, const PatchCase& c, bool list) {
  const std::string cpu = std::string("CPU-A1") + std::string(10, '\0');
  const auto image = [&](const char* kind, int seed, const char* revision, const std::string& at) {
    return test::Json{
        {kind,
         {{"size", 131072},
          {"seed", seed},
          {"fields", {{"0x1000", "QUORLEN QRR-716 "}, {"0x1010", at}, {"0x2000", revision}}}}}};
  };
  test::ScenarioBuilder scenario(os);
  if (os == "win98") scenario.Set("aspi", {{"adapters", {"ESDI_506"}}});
  if (list) scenario.Set("args", {"--list"});
  // The Linux program asks before it changes a DVD-ROM drive.
  if (!list && os == "linux") scenario.Set("args", {"--yes"});
  scenario.DefinitionRow({{"file", "FIRM.HEX"},
                          {"vendor", "QUORLEN "},
                          {"product", "DVD-ROM QRR-716 "},
                          {"enter_key", "QUORLEN QRR-716 "},
                          {"revision", c.row_revision},
                          {"ref_cpu", "CPU-A1"},
                          {"model", 3},
                          {"fw_size", "0x20000"}});
  scenario.File("FIRM.HEX", image("hex_of", 5, c.row_revision, cpu))
      .File("OLD.BIN", image("bin_of", 9, "1.06", cpu))
      .File("SAME.BIN", image("bin_of", 5, c.row_revision, cpu))
      .File("B2.BIN", image("bin_of", 9, "1.06", "CPU-B2"));
  if (c.patch_file) {
    scenario.File("G6PATCH.HEX",
                  {{"text",
                    ":020000022000DC\r\n:10000000A0A1A2A3A4A5A6A7A8A9AAABACADAEAF78\r\n"
                    ":00000001FF\r\n"}});
  }
  return scenario
      .Drive({{"at", test::FirstDriveAt(os)},
              {"kind", "dvdrom"},
              {"product", "DVD-ROM QRR-716"},
              {"revision", "1.06"},
              {"rom", c.rom},
              {"rom_revision_offset", 8192}})
      .Text();
}

void PrintTo(const PatchCase& c, std::ostream* os) {
  *os << c.name;
}

class PatchDriveListing : public ::testing::TestWithParam<PatchCase> {};

TEST_P(PatchDriveListing, SaysTheVerdictOfTheUpdate) {
  const PatchCase& c = GetParam();
  for (const std::string os : {"winxp", "win98", "linux"}) {
    const emu::RunRecord listed = test::RunJson(PatchScenario(os, c, true));
    const std::string at = test::FirstDriveAt(os);
    const char* verdict = os == "linux" && c.linux_verdict != nullptr ? c.linux_verdict : c.verdict;
    EXPECT_EQ(VerdictOf(test::Shown(listed), at), verdict) << os << "\n" << test::Shown(listed);
    EXPECT_EQ(listed.console.find("G6 Patch"), std::string::npos) << os << "\n" << listed.console;
    EXPECT_EQ(listed.exit_code, 0) << os;

    const emu::RunRecord updated = test::RunJson(PatchScenario(os, c, false));
    ASSERT_EQ(updated.drives.size(), 1u);
    EXPECT_EQ(updated.drives[0].rom_sha256 != updated.drives_at_start[0].rom_sha256, c.updates)
        << os << "\n"
        << test::Shown(updated);
    // The reason the listing gives is what the update says at that drive.
    const std::string reason = verdict;
    const std::size_t colon = reason.find(": ");
    if (colon != std::string::npos) {
      EXPECT_TRUE(test::Has(updated, reason.substr(colon + 2))) << os << "\n"
                                                                << test::Shown(updated);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    TheEditionsThatTakeThePatch, PatchDriveListing,
    ::testing::Values(
        PatchCase{"CurrentByVersion", "1.06", "OLD.BIN", true,
                  "already current: FW is already latest version.", false},
        PatchCase{"CurrentByItsRom", "1.07", "SAME.BIN", true,
                  "already current: FW is already latest version.", false},
        PatchCase{"WouldUpdate", "1.07", "OLD.BIN", true, "would update from \"1.06\" to \"1.07\"",
                  true},
        PatchCase{"RefusedByItsRom", "1.07", "B2.BIN", true,
                  "refused, and an update run would end here: CPU type is not matched.", false},
        PatchCase{"RefusedWithoutThePatch", "1.07", "OLD.BIN", false,
                  "refused, and an update run would end here: File Exception Error 2 : File not "
                  "found",
                  false,
                  "refused, and an update run would end here: kelvaro: cannot read the firmware "
                  "file G6PATCH.HEX in /home/user: no such file."}),
    [](const ::testing::TestParamInfo<PatchCase>& p) { return std::string(p.param.name); });

struct StartFailure {
  const char* name;
  const char* scenario;  // without its args
  const char* says;      // the run's last words, listing or update
  const char* list = "--list";
};

void PrintTo(const StartFailure& c, std::ostream* os) {
  *os << c.name;
}

class ProgramThatCannotStart : public ::testing::TestWithParam<StartFailure> {};

// When the program cannot start its access to the drives, the listing says
// so as the update run does, and ends as it does: no listing of no drive.
TEST_P(ProgramThatCannotStart, ListsNothingAndSaysWhyAsTheUpdateDoes) {
  const StartFailure& c = GetParam();
  emu::Scenario s = emu::ParseScenario(c.scenario, ".");
  const emu::RunRecord updated = emu::RunScenario(s);
  s.args = {c.list};
  const emu::RunRecord listed = emu::RunScenario(s);

  EXPECT_EQ(updated.exit_code, 1);
  EXPECT_EQ(listed.exit_code, 1);
  const std::string says = c.says;
  EXPECT_EQ(updated.console.substr(updated.console.size() - says.size()), says) << updated.console;
  EXPECT_EQ(listed.console, updated.console);
  EXPECT_EQ(listed.console.find("drive(s) listed"), std::string::npos);
  EXPECT_TRUE(listed.boxes.empty());
  EXPECT_TRUE(listed.commands.empty());
  EXPECT_EQ(listed.memory_blocks_at_exit, 0u);
  EXPECT_EQ(listed.handles_at_exit, updated.handles_at_exit);
}

INSTANTIATE_TEST_SUITE_P(
    EveryEdition, ProgramThatCannotStart,
    ::testing::Values(
        StartFailure{"XpFirstBuffer", R"({"os":"winxp","windows":{"global_alloc_fails":1},
                       "drives":[{"at":"D:"}]})",
                     "\r\nAvailable target is not found."},
        StartFailure{"XpParameterBuffer", R"({"os":"winxp","windows":{"global_alloc_fails":3},
                       "drives":[{"at":"D:"}]})",
                     "\r\nAvailable target is not found."},
        StartFailure{"Win98NoAspiManager", R"({"os":"win98","drives":[{"at":"ha0:t0"}]})",
                     "\r\nAvailable target is not found."},
        StartFailure{"Win98AspiManagerFailed",
                     R"({"os":"win98","aspi":{"init_failed":true,"adapters":["ESDI_506"]},
                       "drives":[{"at":"ha0:t0"}]})",
                     "\r\nAvailable target is not found."},
        StartFailure{"Win98Buffer", R"({"os":"win98","aspi":{"adapters":["ESDI_506"]},
                       "windows":{"global_alloc_fails":2},"drives":[{"at":"ha0:t0"}]})",
                     "\r\nAvailable target is not found."},
        StartFailure{"DosBuffer", R"({"os":"dos","dos":{"alloc_fails":true},
                       "drives":[{"at":"ide0"}]})",
                     "\nBuffer Allocate Error !", "/L"}),
    [](const ::testing::TestParamInfo<StartFailure>& p) { return std::string(p.param.name); });

struct RefusalCase {
  const char* name;
  const char* os;
  const char* args;  // JSON array
  const char* line;  // the line that names the argument
};

class UnknownArgument : public ::testing::TestWithParam<RefusalCase> {};

// Nothing is started: no command reaches a drive, no box opens, the drive
// keeps its firmware, and the exit status is neither 0 nor 1.
TEST_P(UnknownArgument, IsRefusedBeforeAnyDriveIsTouched) {
  const RefusalCase& c = GetParam();
  const std::string at = std::string(c.os) == "dos"     ? "ide0"
                         : std::string(c.os) == "linux" ? "/dev/sr0"
                         : std::string(c.os) == "win98" ? "ha0:t1"
                                                        : "D:";
  const emu::RunRecord r =
      test::RunJson(std::string(R"({"os":")") + c.os + R"(","args":)" + c.args +
                    R"(,"aspi":{"adapters":["ESDI_506"]},"answers":[6,6],)"
                    R"("files":{"@releaseFile":{"dvdrw_part":{}}},"drives":[{"at":")" +
                    at + R"("}]})");
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_TRUE(test::Has(r, c.line)) << test::Shown(r);
  EXPECT_TRUE(test::Has(r, "usage: ")) << test::Shown(r);
  EXPECT_TRUE(r.commands.empty());
  EXPECT_TRUE(r.boxes.empty());
  ASSERT_EQ(r.drives.size(), 1u);
  EXPECT_EQ(r.drives[0].revision, "1.10");
}

INSTANTIATE_TEST_SUITE_P(
    EveryEdition, UnknownArgument,
    ::testing::Values(
        RefusalCase{"XpMisspelledList", "winxp", R"(["--lsit"])",
                    "kelvaro: unknown argument --lsit\r\n"},
        RefusalCase{"XpTraceWithoutFile", "winxp", R"(["--trace"])",
                    "kelvaro: --trace needs a file name\r\n"},
        RefusalCase{"Win98DosSwitch", "win98", R"(["--list","/L"])",
                    "kelvaro: unknown argument /L\r\n"},
        RefusalCase{"XpTraceTakesNoOption", "winxp", R"(["--trace","--list"])",
                    "kelvaro: --trace needs a file name, not the option --list"},
        RefusalCase{"Linux", "linux", R"(["--yes","--lsit"])",
                    "kelvaro: unknown argument --lsit (see --help)\nusage: kelvaro "
                    "[--list]"},
        RefusalCase{"LinuxTraceTakesNoOption", "linux", R"(["--yes","--trace","--list"])",
                    "kelvaro: --trace needs a file name, not the option --list"},
        RefusalCase{"LinuxDeviceTakesNoOption", "linux", R"(["--yes","--device","--list"])",
                    "kelvaro: --device needs a device node, not the option --list"},
        RefusalCase{"Dos", "dos", R"(["/L","/Q"])", "KELVARO: unknown argument /Q\r\n"}),
    [](const ::testing::TestParamInfo<RefusalCase>& p) { return std::string(p.param.name); });

// KELVARO.COM reads its words from the DOS command tail.
TEST(DosCommandTail, SplitsAtBlanksAndStopsAtTheCarriageReturn) {
  struct TailCase {
    const char* tail;
    bool list;
    const char* unknown;
  };
  const TailCase cases[] = {
      {"", false, ""},
      {" /L\r", true, ""},
      {"\t/l  --list", true, ""},
      {" /L /X /Y\r", true, "/X"},
      {" /L\r /X", true, ""},
  };
  for (const TailCase& c : cases) {
    dos::DosOptions o;
    std::string tail = c.tail;
    tail.push_back('\0');
    dos::ParseDosCommandLine(tail.data(), tail.size() - 1, o);
    EXPECT_EQ(o.list, c.list) << c.tail;
    EXPECT_STREQ(o.unknown, c.unknown) << c.tail;
  }
}

}  // namespace
}  // namespace kelvaro
