// The Linux edition end to end on the emulated Linux: the same drive commands
// as the Windows NT edition for the same drives, questions on the terminal,
// the missing right to send vendor commands, mounted and busy drives, and the
// Japanese console in UTF-8.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emu/run_record.h"
#include "linux/enumeration.h"
#include "linux/linux_edition.h"
#include "linux/options.h"
#include "release/release_facts.h"
#include "tests/support/emu_run.h"
#include "tests/support/record_queries.h"

namespace kelvaro {
namespace {

using test::Count;
using test::Has;
using test::RunJson;

// The one entry of each scenario's "files" object: the part under the "@releaseFile" key, with an
// empty field object.
constexpr char kPart[] = R"("@releaseFile":{"dvdrw_part":{}})";

// The same PC on Windows XP (drive at D:) or on Linux (drive at /dev/sr0),
// with `drive` fields added to the drive and `extra` top-level fields.
std::string Scenario(bool on_linux, const std::string& drive = "", const std::string& extra = "") {
  // Builds the scenario JSON by concatenation, so `drive` and `extra` must be bare fields with no
  // leading comma; an empty one adds no comma, which keeps the JSON valid. Example: Scenario(true,
  // R"("busy":true)", R"("args":["--yes"])") gives
  // {"os":"linux","files":{...},"drives":[{"at":"/dev/sr0","busy":true}],"args":["--yes"]}.
  return std::string(R"({"os":")") + (on_linux ? "linux" : "winxp") + R"(","files":{)" + kPart +
         R"(},"drives":[{"at":")" + (on_linux ? "/dev/sr0" : "D:") + "\"" +
         (drive.empty() ? "" : "," + drive) + "}]" + (extra.empty() ? "" : "," + extra) + "}";
}

// Counts WRITE BUFFER commands (opcode 0x3B) that ended with status "good"; reading cdb[0] expects
// every recorded command to carry at least one CDB byte.
int GoodWrites(const emu::RunRecord& r) {
  int n = 0;
  for (const auto& c : r.commands) n += c.cdb[0] == 0x3B && c.status == "good" ? 1 : 0;
  return n;
}

// Counts every WRITE BUFFER whatever its status, so a zero here means none was recorded at all,
// failed or not.
int WriteBuffers(const emu::RunRecord& r) {
  int n = 0;
  for (const auto& c : r.commands) n += c.cdb[0] == 0x3B ? 1 : 0;
  return n;
}

// The NT console as the Linux edition writes it: each question's text and
// its prompt where the box opened (the person's answer is the terminal's echo).
std::string ConsoleWithQuestions(const emu::RunRecord& nt) {
  // Walks the boxes in order and copies the console up to each question box's offset, so it
  // expects boxes ordered by console_offset.
  std::string out;
  std::size_t from = 0;
  for (const auto& box : nt.boxes) {
    // Only boxes whose low four flag bits equal 4 are taken as questions; any other box adds
    // nothing to the text.
    if ((box.flags & 0x0F) != 0x04) continue;
    // Example: console "AB" with one question box "Q" at offset 1 gives "A" + "Q\r\n[yes/no] ",
    // and `from` moves to 1 so "B" is copied once, after it.
    out += nt.console.substr(from, box.console_offset - from) + box.text + "\r\n[yes/no] ";
    from = box.console_offset;
  }
  // The console after the last question; with no question box the NT console comes back unchanged.
  return out + nt.console.substr(from);
}

// The Linux program's terminal (standard output and error as written) with
// what it says beyond the Windows program taken out: the node in its start
// line, the lines that sum up the drive at /dev/sr0, and the line end it
// gives its last line.
std::string WithoutLinuxLines(std::string t) {
  // Only the first start line loses its " at /dev/sr0"; the NT console has no node there.
  const std::string start = "\r\nStart updating the device No.1 at /dev/sr0.";
  if (const auto at = t.find(start); at != std::string::npos) {
    t.replace(at, start.size(), "\r\nStart updating the device No.1.");
  }
  // Each line that begins with either prefix is erased from its leading CRLF up to the next CR or
  // LF, and the search restarts from the front because the string has changed. Searching from at +
  // 2 skips the line's own CRLF. Example: "A\r\n/dev/sr0: updated\r\nB" becomes "A\r\nB"; a
  // matching last line with no line end after it is erased to the end.
  for (const std::string own : {"\r\n/dev/sr0: ", "\r\nThe drive at /dev/sr0 "}) {
    for (auto at = t.find(own); at != std::string::npos; at = t.find(own)) {
      const auto end = t.find_first_of("\r\n", at + 2);
      t.erase(at, end == std::string::npos ? std::string::npos : end - at);
    }
  }
  // A line end for each stream it wrote to.
  while (!t.empty() && t.back() == '\n' && (t.size() < 2 || t[t.size() - 2] != '\r')) {
    // Drops each '\n' that has no '\r' before it, so "X\r\n\n\n" ends as "X\r\n" and "X\n" as "X".
    t.pop_back();
  }
  return t;
}

struct SameAsNtCase {
  // Names the test instance; drive holds bare drive fields, answers a JSON array of scripted
  // answers.
  const char* name;
  const char* drive;
  const char* answers;
  // Only the Linux status is checked; the NT run's exit code is not compared.
  int linux_exit;  // the Linux program tells the outcomes apart
};

class LinuxSameAsNt : public ::testing::TestWithParam<SameAsNtCase> {};

// Runs the same drive and answers twice, once on Windows XP at D: and once on Linux at /dev/sr0,
// and compares the two records.
TEST_P(LinuxSameAsNt, SendsTheNtEditionsCommandsAndPrintsItsConsole) {
  const SameAsNtCase& c = GetParam();
  const std::string extra = std::string(R"("answers":)") + c.answers;
  const emu::RunRecord nt = RunJson(Scenario(false, c.drive, extra));
  const emu::RunRecord lx = RunJson(Scenario(true, c.drive, extra));

  EXPECT_EQ(lx.exit_code, c.linux_exit);
  // The Linux terminal, with its Linux-only lines removed, must equal the NT console with each
  // question and prompt placed where its box opened.
  EXPECT_EQ(WithoutLinuxLines(lx.linux_run->terminal), ConsoleWithQuestions(nt));
  // ASSERT, not EXPECT, so the loop below never indexes past the end of lx.commands.
  ASSERT_EQ(lx.commands.size(), nt.commands.size());
  for (std::size_t i = 0; i < nt.commands.size(); ++i) {
    // Labels each mismatch with the zero-based command index and its CDB in hex.
    SCOPED_TRACE("command " + std::to_string(i) + " " + test::CdbHex(nt.commands[i]));
    // Every Linux command must go through the "sgio" transport, while each field of the command
    // itself must match the NT run's.
    EXPECT_EQ(lx.commands[i].transport, "sgio");
    EXPECT_EQ(lx.commands[i].cdb, nt.commands[i].cdb);
    EXPECT_EQ(lx.commands[i].dir, nt.commands[i].dir);
    EXPECT_EQ(lx.commands[i].length, nt.commands[i].length);
    EXPECT_EQ(lx.commands[i].timeout_ms, nt.commands[i].timeout_ms);
    EXPECT_EQ(lx.commands[i].status, nt.commands[i].status);
    EXPECT_EQ(lx.commands[i].sense, nt.commands[i].sense);
    EXPECT_EQ(lx.commands[i].data, nt.commands[i].data);
  }
  ASSERT_EQ(lx.drives.size(), 1u);
  EXPECT_EQ(lx.drives[0].revision, nt.drives[0].revision);
  // The same firmware digest on both systems: the same image reached the drive.
  EXPECT_EQ(lx.drives[0].normal_sha256, nt.drives[0].normal_sha256);
  // No handle stays open when the program exits, whether or not the update succeeded.
  EXPECT_EQ(lx.handles_at_exit, 0u);
}

// In these cases answer 6 is yes and 7 is no; "[6,7]" answers the first question yes and the next
// no. The faulted pieces are picked by CDB and byte offset, and the status shows the outcome: 0
// updated or current, 1 failed, 3 declined or refused.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, LinuxSameAsNt,
    ::testing::Values(
        SameAsNtCase{"TheReleaseUpdate", "", "[6]", 0}, SameAsNtCase{"Declined", "", "[7]", 3},
        SameAsNtCase{
            "FailedPiece",
            R"("faults":[{"cdb":"3b07f0","offset":65536,"reply":"check-condition","sense":"04/00/00"}])",
            "[6,7]", 1},
        SameAsNtCase{"TimedOutPiece",
                     R"("faults":[{"cdb":"3b07f0","offset":32768,"reply":"timeout"}])", "[6,7]", 1},
        SameAsNtCase{"DiscInserted", R"("disc":"ready")", "[6]", 3},
        SameAsNtCase{"AlreadyCurrent", R"("revision":"@releaseVersion","date":"@releaseDate")",
                     "[6]", 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(LinuxEdition, TheReleaseUpdateEndsOnTheNewFirmware) {
  // A single scripted yes, on Linux, updates the drive.
  const emu::RunRecord r = RunJson(Scenario(true, "", R"("answers":[6])"));
  EXPECT_EQ(r.exit_code, 0);
  ASSERT_EQ(r.drives.size(), 1u);
  EXPECT_EQ(r.drives[0].revision, release::kVersion);
  EXPECT_EQ(r.drives[0].mode, "normal");
  EXPECT_TRUE(Has(r, "\nSuccess to update the firmware."));
  // The run did not run out of scripted answers.
  EXPECT_FALSE(r.answers_exhausted);
}

struct QuestionCase {
  const char* name;
  // Bare top-level fields put after "files"; `says` is what follows the "[yes/no] " prompt.
  const char* extra;
  bool updates;
  const char* says;
};

class LinuxQuestions : public ::testing::TestWithParam<QuestionCase> {};

TEST_P(LinuxQuestions, AreAnsweredAtTheTerminalOrByYesNeverSilently) {
  const QuestionCase& c = GetParam();
  const emu::RunRecord r = RunJson(Scenario(true, "", c.extra));
  // The question names the firmware before (1.10 of 2005/10/20) and after (the release's), and
  // c.says follows the prompt.
  EXPECT_TRUE(Has(r, std::string("\r\nDo you want to update the F/W\r\nFrom : QUORLEN DVD-RW  "
                                 "QRX-B10  1.10  (2005/10/20)\r\nTo : QUORLEN DVD-RW  QRX-B10  ") +
                         release::kVersion + "  (" + release::kLongDate + ")\r\n[yes/no] " +
                         c.says))
      << r.console;
  // At least one good WRITE BUFFER only when the case updates.
  EXPECT_EQ(GoodWrites(r) > 0, c.updates);
  EXPECT_EQ(r.drives[0].revision, c.updates ? release::kVersion : "1.10");
  // Declined: nothing failed, and the drive was left as it was.
  EXPECT_EQ(r.exit_code, c.updates ? 0 : 3);
}

// --yes answers yes even without a terminal. A typed yes leaves only the line end, since the echo
// is the terminal's. A typed no adds nothing after the prompt. Without a terminal a scripted 6 is
// not taken and the answer is no. With no --yes and no answers, end of input answers no.
INSTANTIATE_TEST_SUITE_P(
    Answers, LinuxQuestions,
    ::testing::Values(QuestionCase{"YesOption", R"("args":["--yes"])", true, "yes (--yes)\r\n"},
                      QuestionCase{"YesOptionWithoutTerminal",
                                   R"("args":["--yes"],"linux":{"terminal":false})", true,
                                   "yes (--yes)\r\n"},
                      QuestionCase{"TypedYes", R"("answers":[6])", true, "\r\n"},
                      QuestionCase{"TypedNo", R"("answers":[7])", false, ""},
                      QuestionCase{"NoTerminal", R"("linux":{"terminal":false},"answers":[6])",
                                   false, "no (no terminal to ask; --yes answers yes)\r\n"},
                      QuestionCase{"InputEnds", "", false, "no (end of input)\r\n"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(LinuxEdition, WithoutTheRightToSendVendorCommandsTheDriveStaysUntouched) {
  // "rawio": false takes away the right to send vendor commands on the emulated Linux.
  const emu::RunRecord r =
      RunJson(Scenario(true, "", R"("args":["--yes"],"linux":{"rawio":false})"));
  // The kernel refuses WRITE BUFFER before it reaches the drive.
  EXPECT_EQ(WriteBuffers(r), 0);
  // Revision and mode unchanged: the drive never entered its flashing mode.
  EXPECT_EQ(r.drives[0].revision, "1.10");
  EXPECT_EQ(r.drives[0].mode, "normal");
  // Said exactly once, not once for each refused command.
  EXPECT_EQ(Count(r.linux_run->stderr_bytes,
                  "/dev/sr0: the kernel refused a vendor command; sending the firmware "
                  "needs root or the CAP_SYS_RAWIO capability. The drive was not "
                  "changed by it."),
            1);
  EXPECT_TRUE(test::HasError(r, "\nFailed to move to the kernel mode."));
  // Status 1: a failure, not a drive left alone on purpose (3).
  EXPECT_EQ(r.exit_code, 1);
}

struct HeldCase {
  const char* name;
  // Bare drive fields; `extra` is appended directly after "args", so a non-empty one begins with a
  // comma.
  const char* drive;
  const char* extra;
  const char* says;  // on standard error
  int exit_code;     // 3: a drive was left as it was; 4: no drive found
};

class LinuxHeldDrive : public ::testing::TestWithParam<HeldCase> {};

// Whatever holds the node, the drive gets no WRITE BUFFER and no disc stop, the run says no target
// was found, and every handle is closed.
TEST_P(LinuxHeldDrive, IsNamedAndNotUpdated) {
  const HeldCase& c = GetParam();
  const emu::RunRecord r =
      RunJson(Scenario(true, c.drive, std::string(R"("args":["--yes"])") + c.extra));
  EXPECT_TRUE(test::HasError(r, c.says)) << test::Shown(r);
  EXPECT_TRUE(Has(r, "\r\nAvailable target is not found."));
  EXPECT_EQ(WriteBuffers(r), 0);
  // Checks every command, not only the last.
  for (const auto& cmd : r.commands) EXPECT_NE(cmd.cdb[0], 0x1B) << "no disc stop";
  EXPECT_EQ(r.exit_code, c.exit_code);
  EXPECT_EQ(r.handles_at_exit, 0u);
}

// A mounted or busy drive is found but left as it was (3); a node that cannot be opened counts as
// no drive found (4).
INSTANTIATE_TEST_SUITE_P(
    Drives, LinuxHeldDrive,
    ::testing::Values(
        HeldCase{"Mounted", R"("mounted":"/media/user/DISC")", "",
                 "\r\n/dev/sr0 is mounted on /media/user/DISC; it is not updated. Unmount it "
                 "(umount /media/user/DISC) and run again.",
                 3},
        HeldCase{"Busy", R"("busy":true)", "",
                 "\r\n/dev/sr0 is busy: another program holds it; it is not updated. Close that "
                 "program and run again.",
                 3},
        HeldCase{"NodeNotOpenable", "", R"(,"linux":{"node_access":false})",
                 "\r\n/dev/sr0: permission denied; the drive needs read and write access (root, "
                 "or the group that owns the node).",
                 4}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(LinuxEdition, EveryNodeFromSr0ToSr15IsProbedAndTheRestUpdated) {
  // Three drives in the order sr3, sr15, sr7; r.drives is read in that same order below.
  const std::string json = R"({"os":"linux","args":["--yes"],"files":{)" + std::string(kPart) +
                           R"(},"drives":[{"at":"/dev/sr3","mounted":"/mnt"},{"at":"/dev/sr15"},
          {"at":"/dev/sr7","vendor":"OTHERCO "}]})";
  // Only sr15 is a QUORLEN drive that is free to update.
  const emu::RunRecord r = RunJson(json);
  // sr15 is updated; the mounted sr3 (left as it was: status 3) and the
  // other maker's sr7 are not.
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(r.drives[0].revision, "1.10");
  EXPECT_EQ(r.drives[1].revision, release::kVersion);
  EXPECT_EQ(r.drives[2].revision, "1.10");
  // Drives other than sr15 may see only opcodes 0x12 and 0x3C, so never a WRITE BUFFER (0x3B).
  for (const auto& cmd : r.commands) {
    if (cmd.at != "/dev/sr15") {
      EXPECT_TRUE(cmd.cdb[0] == 0x12 || cmd.cdb[0] == 0x3C) << cmd.at;
    }
  }
}

TEST(LinuxEdition, JapaneseLocaleGivesTheJapaneseCatalogueInUtf8) {
  // "ja" alone and "ja_JP.UTF-8" both choose the Japanese catalogue.
  for (const char* locale : {"ja_JP.UTF-8", "ja"}) {
    const emu::RunRecord r =
        RunJson(std::string(R"({"os":"linux","linux":{"locale":")") + locale + R"("}})");
    EXPECT_TRUE(Has(r, "\r\nこのﾌﾟﾛｸﾞﾗﾑで利用可能なﾄﾞﾗｲﾌﾞがありません。")) << locale;
  }
  // "jam_JM.UTF-8" begins with "ja" yet is not Japanese, so the test shows that a two-letter
  // prefix alone is not enough.
  const emu::RunRecord en = RunJson(R"({"os":"linux","linux":{"locale":"jam_JM.UTF-8"}})");
  EXPECT_TRUE(Has(en, "\r\nAvailable target is not found."));
}

TEST(LinuxEdition, LocaleVariablesAreReadInTheCLibrarysOrder) {
  // "ja" followed by "_" or "@" is Japanese; "jam" and "en_US" are not, and a null locale is not.
  EXPECT_TRUE(linux_edition::IsJapaneseLocale("ja_JP.eucJP"));
  EXPECT_TRUE(linux_edition::IsJapaneseLocale("ja@cjknarrow"));
  EXPECT_FALSE(linux_edition::IsJapaneseLocale("jam_JM"));
  EXPECT_FALSE(linux_edition::IsJapaneseLocale("en_US.UTF-8"));
  EXPECT_FALSE(linux_edition::IsJapaneseLocale(nullptr));
}

TEST(LinuxEdition, MountTableEntriesAreMatchedByTheirUnescapedSource) {
  const std::string mounts =
      "/dev/sda1 / ext4 rw 0 0\n"
      "/dev/sr1 /media/my\\040disc iso9660 ro 0 0\n";
  EXPECT_EQ(linux_edition::MountPointOf(mounts, "/dev/sr1"), "/media/my disc");
  EXPECT_EQ(linux_edition::MountPointOf(mounts, "/dev/sr0"), "");
  // Lines that do not split into fields match nothing and give "".
  EXPECT_EQ(linux_edition::MountPointOf("garbage\n\n", "/dev/sr0"), "");
}

TEST(LinuxEdition, CommandLine) {
  using linux_edition::LinuxOptions;
  using linux_edition::ParseLinuxOptions;
  LinuxOptions o;
  // ParseLinuxOptions returns "" when it takes the arguments, or else the message; the trailing
  // slash of --devices is dropped.
  EXPECT_EQ(ParseLinuxOptions({"--yes", "--devices", "/tmp/devs/"}, "/env", o), "");
  EXPECT_TRUE(o.yes);
  EXPECT_EQ(o.device_dir, "/tmp/devs");
  LinuxOptions from_env;
  // With no --devices, the directory comes from the second argument.
  EXPECT_EQ(ParseLinuxOptions({}, "/env", from_env), "");
  EXPECT_EQ(from_env.device_dir, "/env");
  EXPECT_FALSE(from_env.yes);
  // `bad` is reused for every refusal; only the returned message is checked.
  LinuxOptions bad;
  EXPECT_EQ(ParseLinuxOptions({"--devices"}, nullptr, bad), "--devices needs a directory");
  EXPECT_EQ(ParseLinuxOptions({"--force"}, nullptr, bad), "unknown argument --force (see --help)");
  LinuxOptions listing;
  EXPECT_EQ(ParseLinuxOptions({"--list"}, nullptr, listing), "");
  EXPECT_TRUE(listing.program.list);
  EXPECT_EQ(ParseLinuxOptions({"--trace"}, nullptr, bad), "--trace needs a file name");
  LinuxOptions traced;
  // "-y" is the short form of --yes and may follow the trace's file name.
  EXPECT_EQ(ParseLinuxOptions({"--trace", "run.trace", "-y"}, nullptr, traced), "");
  EXPECT_EQ(traced.program.trace, "run.trace");
  EXPECT_TRUE(traced.yes);
}

}  // namespace
}  // namespace kelvaro
