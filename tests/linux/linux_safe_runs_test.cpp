// The Linux program in a user's hands, on the emulated Linux: signals while
// a drive is changed, unattended runs that end, the command line, which drive
// each line is about, nodes and files that are not what they seem, exit
// statuses a script can tell apart, output for logs and for scripts, and a
// battery nearly empty.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "emu/run_record.h"
#include "linux/options.h"
#include "release/release_facts.h"
#include "tests/support/record_queries.h"
#include "tests/support/scenario_builder.h"

namespace kelvaro {
namespace {

namespace fs = std::filesystem;
using test::Count;
using test::Has;
using test::HasError;
using test::Json;
using test::ScenarioBuilder;

// The image file's name as the release gives it, placed beside the program.
constexpr const char* kPart = release::kFile;
// The 33rd of the normal part's 64 pieces: the middle of the transfer.
constexpr int kMiddlePiece = 0x100000;

// One QRX-B10 at each node, the release's part beside the program.
ScenarioBuilder Pc(const std::vector<std::string>& nodes = {"/dev/sr0"}) {
  // One scenario per call: each test gets its own builder and adds fields to it. By default there
  // is one drive at /dev/sr0.
  ScenarioBuilder pc("linux");
  pc.File(kPart, test::DvdrwPart());
  for (const std::string& node : nodes) pc.Drive({{"at", node}});
  return pc;
}

// The program's standard output, as recorded in the console.
const std::string& Out(const emu::RunRecord& r) {
  return r.console;
}
const std::string& Err(const emu::RunRecord& r) {
  // Dereferences linux_run, so it is used only on Linux runs.
  return r.linux_run->stderr_bytes;
}

// Counts the commands whose CDB begins with the hex `prefix`, on any node when `at` is empty or
// only on `at` otherwise. Example: CommandsWith(r, "3b", "/dev/sr1") counts the WRITE BUFFERs sent
// to the second drive.
int CommandsWith(const emu::RunRecord& r, const std::string& prefix, const std::string& at = "") {
  int n = 0;
  for (const emu::CommandRecord* c : test::With(r, prefix)) n += at.empty() || c->at == at ? 1 : 0;
  return n;
}

// ---- Interruptions.

struct SignalCase {
  const char* signal;
  // The signal's number; the expected exit status is 128 plus it.
  int number;
};

class HeldSignal : public ::testing::TestWithParam<SignalCase> {};

// A signal in the middle of the pieces of the first of two drives: said once,
// the drive ends on the new firmware, the second drive gets no further
// command, and the run ends with 128 + the signal.
TEST_P(HeldSignal, WaitsUntilTheDriveIsDoneThenEndsTheRun) {
  // The signal arrives at the WRITE BUFFER piece 3b07f0 at kMiddlePiece, on the first drive.
  const SignalCase& c = GetParam();
  const emu::RunRecord r =
      Pc({"/dev/sr0", "/dev/sr1"})
          .Set("args", {"--yes"})
          .Set("interrupt", {{"cdb", "3b07f0"}, {"offset", kMiddlePiece}, {"signal", c.signal}})
          .Run();
  // The run ends by itself: the signal is held, not taken at once.
  EXPECT_FALSE(r.aborted) << *r.aborted;
  // Example: SIGINT is 2, so the status is 130; SIGTERM gives 143.
  EXPECT_EQ(r.exit_code, 128 + c.number);
  EXPECT_EQ(r.drives[0].revision, release::kVersion);
  EXPECT_EQ(r.drives[0].mode, "normal");
  EXPECT_EQ(r.drives[1].revision, "1.10");
  // No WRITE BUFFER of any kind reaches the second drive.
  EXPECT_EQ(CommandsWith(r, "3b", "/dev/sr1"), 0);
  // Written to standard error exactly once, even while the pieces go on.
  EXPECT_EQ(Count(Err(r), std::string("kelvaro: ") + c.signal +
                              ": the update of the drive at /dev/sr0 goes on; the program stops "
                              "once the drive at /dev/sr0 is back in its normal firmware.\n"),
            1)
      << Err(r);
  EXPECT_TRUE(HasError(r, std::string("kelvaro: stopped by ") + c.signal +
                              " after the drive at /dev/sr0; no further drive is started."));
  EXPECT_FALSE(Has(r, "Start updating the device No.2"));
  EXPECT_EQ(r.handles_at_exit, 0u);
}

// SIGTSTP is held like the others and ends the run with 148.
INSTANTIATE_TEST_SUITE_P(Signals, HeldSignal,
                         ::testing::Values(SignalCase{"SIGINT", 2}, SignalCase{"SIGTERM", 15},
                                           SignalCase{"SIGHUP", 1}, SignalCase{"SIGQUIT", 3},
                                           SignalCase{"SIGTSTP", 20}),
                         [](const auto& p) { return std::string(p.param.signal); });

// Output into a pipe whose reader has gone (kelvaro | head): the writes
// fail, and the update goes on to its end.
TEST(LinuxInterruptions, AClosedOutputDoesNotStopTheUpdate) {
  const emu::RunRecord r =
      Pc().Set("args", {"--yes"})
          .Set("interrupt", {{"cdb", "3b07f0"}, {"offset", kMiddlePiece}, {"signal", "SIGPIPE"}})
          .Run();
  // The run reaches its end despite the SIGPIPE.
  EXPECT_FALSE(r.aborted) << *r.aborted;
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.drives[0].revision, release::kVersion);
  // Progress written before the pipe closed is kept in the record; the success line, written
  // after, is not.
  EXPECT_TRUE(Has(r, "Processing 3"));
  EXPECT_FALSE(Has(r, "Success to update the firmware."));  // written into the closed pipe
}

// The same DVD-ROM drive: the blocks and the re-flash run to their end.
TEST(LinuxInterruptions, HeldWhileADvdromDriveIsUpdated) {
  // Reuses the Windows XP DVD-ROM scenario from the source tree and moves it to Linux at /dev/sr0.
  std::ifstream in(std::string(KELVARO_SOURCE_DIR) +
                   "/tests/wine/scenarios/nt-dvdrom-update-winxp.json");
  Json scenario = Json::parse(in);
  scenario["os"] = "linux";
  scenario["drives"][0]["at"] = "/dev/sr0";
  scenario["args"] = {"--yes"};
  // The signal strikes the fourth "3b01ff" command, which is one of the DVD-ROM image's pieces.
  scenario["interrupt"] = {{"cdb", "3b01ff"}, {"nth", 4}, {"signal", "SIGINT"}};
  const emu::RunRecord r = test::RunJson(scenario.dump());
  // Status 130 even though the update itself succeeded: the signal is still reported once the
  // drive is done.
  EXPECT_EQ(r.exit_code, 130);
  // The ROM digest has changed, so the image was written in full despite the signal.
  EXPECT_NE(r.drives[0].rom_sha256, r.drives_at_start[0].rom_sha256);
  EXPECT_TRUE(Has(r, "Success to update the firmware."));
  EXPECT_TRUE(HasError(r, "kelvaro: SIGINT: the update of the drive at /dev/sr0 goes on"));
}

// Before anything changes a drive, a signal acts as it always does.
TEST(LinuxInterruptions, OutsideTheWindowASignalEndsTheProgramAtOnce) {
  // The signal comes at the first INQUIRY (opcode 0x12), before any WRITE BUFFER, so the run is
  // cut off at once.
  const emu::RunRecord r =
      Pc().Set("args", {"--yes"}).Set("interrupt", {{"cdb", "12"}, {"signal", "SIGINT"}}).Run();
  EXPECT_EQ(r.exit_code, 130);
  // aborted is set: the program ended at the signal, not at its own end.
  ASSERT_TRUE(r.aborted);
  EXPECT_EQ(CommandsWith(r, "3b"), 0);
  EXPECT_EQ(r.drives[0].revision, "1.10");
}

// ---- Unattended runs end.

// A drive that loses power at a piece every time stays in its kernel: --yes
// retries twice, then answers No, says where the drive was left, and the
// run ends with a failure.
TEST(LinuxUnattended, YesRetriesAFailingDriveTwiceAndStops) {
  // "count": 0 makes every attempt lose power at the piece at offset 65536, and no terminal is
  // given, so only --yes answers.
  const emu::RunRecord r =
      ScenarioBuilder("linux")
          .File(kPart, test::DvdrwPart())
          .Drive(
              {{"at", "/dev/sr0"},
               {"faults",
                {{{"cdb", "3b07f0"}, {"offset", 65536}, {"count", 0}, {"reply", "power-loss"}}}}})
          .Set("args", {"--yes"})
          .Set("linux", {{"terminal", false}})
          .Run();
  EXPECT_EQ(r.exit_code, 1);
  // Two retries answered yes; the third question gets no, so the attempts total three.
  EXPECT_EQ(Count(test::Shown(r), "Do you retry to update ?\r\n[yes/no] yes (--yes)"), 2);
  EXPECT_EQ(Count(test::Shown(r),
                  "Do you retry to update ?\r\n[yes/no] no (--yes answers this "
                  "question at most twice for a drive)"),
            1);
  EXPECT_TRUE(HasError(r,
                       "The drive at /dev/sr0 is left in its boot firmware; running kelvaro "
                       "again resumes the update."));
  // The drive stays in its boot firmware ("kernel" mode), as the message tells the user.
  EXPECT_EQ(r.drives[0].mode, "kernel");
  EXPECT_EQ(CommandsWith(r, "3b07f0"), 3 * 3);  // three pieces an attempt, three attempts
}

struct DvdromAskCase {
  const char* name;
  // args, linux and answers replace the scenario's keys of the same names, as given.
  Json args;
  Json linux;
  Json answers;
  bool updates;
  const char* says;
};

class LinuxDvdromQuestion : public ::testing::TestWithParam<DvdromAskCase> {};

// The DVD-ROM update asks before it changes the drive, as the DVD-RW one
// does: without a terminal and without --yes, nothing is changed.
TEST_P(LinuxDvdromQuestion, IsAskedBeforeTheDriveIsChanged) {
  const DvdromAskCase& c = GetParam();
  // The same DVD-ROM scenario as above, on Linux, with each case's arguments, terminal and
  // answers.
  std::ifstream in(std::string(KELVARO_SOURCE_DIR) +
                   "/tests/wine/scenarios/nt-dvdrom-update-winxp.json");
  Json scenario = Json::parse(in);
  scenario["os"] = "linux";
  scenario["drives"][0]["at"] = "/dev/sr0";
  scenario["args"] = c.args;
  scenario["linux"] = c.linux;
  scenario["answers"] = c.answers;
  const emu::RunRecord r = test::RunJson(scenario.dump());
  // Unlike the DVD-RW question, this one names the node and gives versions without dates.
  EXPECT_TRUE(Has(r,
                  "\r\nDo you want to update the F/W of the drive at /dev/sr0\r\nFrom : "
                  "QUORLEN DVD-ROM QRR-814  1.06\r\nTo : QUORLEN DVD-ROM QRR-814  1.07\r\n"
                  "[yes/no] " +
                      std::string(c.says)))
      << test::Shown(r);
  EXPECT_EQ(CommandsWith(r, "3b") > 0, c.updates);
  // The ROM digest changes exactly when the case updates.
  EXPECT_EQ(r.drives[0].rom_sha256 != r.drives_at_start[0].rom_sha256, c.updates);
  // Declining, or having no one to ask, leaves the drive as it was: status 3.
  EXPECT_EQ(r.exit_code, c.updates ? 0 : 3);
}

// Without a terminal and without --yes the answer is no, and nothing is sent.
INSTANTIATE_TEST_SUITE_P(
    Answers, LinuxDvdromQuestion,
    ::testing::Values(
        DvdromAskCase{"NoTerminal",
                      Json::array(),
                      {{"terminal", false}},
                      Json::array(),
                      false,
                      "no (no terminal to ask; --yes answers yes)"},
        DvdromAskCase{"Yes", {"--yes"}, {{"terminal", false}}, Json::array(), true, "yes (--yes)"},
        DvdromAskCase{"TypedYes", Json::array(), Json::object(), {6}, true, "\r\n"},
        DvdromAskCase{"TypedNo", Json::array(), Json::object(), {7}, false, ""}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- The command line.

struct ParseCase {
  std::vector<std::string> args;
  // The refusal message, or "" when the arguments are taken; the other fields are checked only
  // when they are taken.
  const char* refused;  // "" when taken
  const char* trace;
  const char* devices;
  const char* device;
};

TEST(LinuxCommandLine, ValuesAreNeverOptionsAndMayFollowAnEqualsSign) {
  // With no --devices and a null environment value, the directory is "/dev". A value after "=" is
  // taken even when it begins with "-", while a separate value that looks like an option is
  // refused. An empty "--trace=" is refused as well.
  const std::vector<ParseCase> cases = {
      {{"--trace=run.trace"}, "", "run.trace", "/dev", ""},
      {{"--trace", "-"}, "", "-", "/dev", ""},
      {{"--trace=--list"}, "", "--list", "/dev", ""},
      {{"--devices=/tmp/devs/"}, "", "", "/tmp/devs", ""},
      {{"--device=/dev/sr1", "--yes"}, "", "", "/dev", "/dev/sr1"},
      {{"--device", "/dev/cdrom"}, "", "", "/dev", "/dev/cdrom"},
      {{"--trace", "--list"},
       "--trace needs a file name, not the option --list (write --trace=--list for a name that "
       "begins with -)",
       "",
       "/dev",
       ""},
      {{"--trace="}, "--trace needs a file name", "", "/dev", ""},
      {{"--devices", "-y"},
       "--devices needs a directory, not the option -y (write --devices=-y for a name that begins "
       "with -)",
       "",
       "/dev",
       ""},
      {{"--device"}, "--device needs a device node", "", "/dev", ""},
  };
  for (const ParseCase& c : cases) {
    linux_edition::LinuxOptions o;
    EXPECT_EQ(linux_edition::ParseLinuxOptions(c.args, nullptr, o), c.refused) << c.args[0];
    // A refused command line leaves the parsed fields unchecked.
    if (*c.refused != '\0') continue;
    EXPECT_EQ(o.program.trace, c.trace) << c.args[0];
    EXPECT_EQ(o.device_dir, c.devices) << c.args[0];
    EXPECT_EQ(o.device, c.device) << c.args[0];
  }
}

TEST(LinuxCommandLine, VersionAndHelp) {
  const emu::RunRecord version = Pc().Set("args", {"--version"}).Run();
  EXPECT_EQ(version.exit_code, 0);
  // The exact version line, and no drive command at all.
  EXPECT_EQ(Out(version), "kelvaro 2.33H\n");
  EXPECT_TRUE(version.commands.empty());

  const emu::RunRecord help = Pc().Set("args", {"--help"}).Run();
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_TRUE(help.commands.empty());
  // Both the spaced and the "=" spellings must appear in the help, together with the exit status
  // section.
  for (const char* spelling : {"--list", "--yes, -y", "--json", "--device NODE", "--devices DIR",
                               "--trace FILE", "--ignore-power", "--version", "--help, -h",
                               "--device=NODE", "--devices=DIR", "--trace=FILE", "Exit status:"}) {
    EXPECT_NE(Out(help).find(spelling), std::string::npos) << spelling;
  }
}

// ---- Which drive.

TEST(LinuxWhichDrive, EveryDriveIsNamedByItsNode) {
  // sr0 and sr3 are updated and sr5 is already current; a current drive does not keep the status
  // from being 0.
  const emu::RunRecord r =
      Pc({"/dev/sr0", "/dev/sr3"})
          .Set("args", {"--yes"})
          .Drive({{"at", "/dev/sr5"}, {"revision", release::kVersion}, {"date", release::kDate}})
          .Run();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(Has(r, "\r\nStart updating the device No.1 at /dev/sr0."));
  EXPECT_TRUE(Has(r, "\r\nStart updating the device No.2 at /dev/sr3."));
  const std::string version = release::kVersion;
  EXPECT_TRUE(Has(r, "\r\n/dev/sr0: updated from 1.10 to " + version + "."));
  EXPECT_TRUE(Has(r, "\r\n/dev/sr3: updated from 1.10 to " + version + "."));
  // The current drive is named by its node and gets no WRITE BUFFER.
  EXPECT_TRUE(Has(r, "\r\n/dev/sr5: already runs the release's firmware (" + version +
                         "); nothing was sent to it."));
}

struct DeviceCase {
  const char* name;
  Json args;
  // Extra nodes as a map from a link to its target.
  Json nodes;
  const char* only;  // the one drive that gets commands
  // The text the output must hold, naming the drive as it was given.
  std::string named;
};

class LinuxOneDrive : public ::testing::TestWithParam<DeviceCase> {};

// --device limits the update and the listing to one drive, named as given.
TEST_P(LinuxOneDrive, IsTheOnlyOneTouched) {
  const DeviceCase& c = GetParam();
  const emu::RunRecord r =
      Pc({"/dev/sr0", "/dev/sr1"}).Set("args", c.args).Set("linux", {{"nodes", c.nodes}}).Run();
  EXPECT_EQ(r.exit_code, 0) << test::Shown(r);
  // Not empty, so the loop that follows has commands to check.
  EXPECT_FALSE(r.commands.empty());
  for (const emu::CommandRecord& cmd : r.commands) EXPECT_EQ(cmd.at, c.only);
  EXPECT_TRUE(Has(r, c.named)) << test::Shown(r);
}

// Through /dev/cdrom the commands are recorded at /dev/sr1, yet the message names /dev/cdrom as
// given. --list with --device lists one drive.
INSTANTIATE_TEST_SUITE_P(
    Device, LinuxOneDrive,
    ::testing::Values(DeviceCase{"Update",
                                 {"--yes", "--device", "/dev/sr1"},
                                 Json::object(),
                                 "/dev/sr1",
                                 "Start updating the device No.1 at /dev/sr1."},
                      DeviceCase{"ThroughALink",
                                 {"--yes", "--device=/dev/cdrom"},
                                 {{"/dev/cdrom", "/dev/sr1"}},
                                 "/dev/sr1",
                                 std::string("\r\n/dev/cdrom: updated from 1.10 to ") +
                                     release::kVersion + "."},
                      DeviceCase{"Listing",
                                 {"--list", "--device", "/dev/sr1"},
                                 Json::object(),
                                 "/dev/sr1",
                                 "\r\n1 drive(s) listed"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(LinuxWhichDrive, ADriveThatIsNotThereIsOneLineAndStatusTwo) {
  // /dev/sr9 has no drive in this scenario.
  const emu::RunRecord r = Pc().Set("args", {"--yes", "--device", "/dev/sr9"}).Run();
  EXPECT_EQ(r.exit_code, 2);
  // Exactly one line, on standard error, and nothing on standard output.
  EXPECT_EQ(Err(r), "kelvaro: no drive at /dev/sr9\n");
  EXPECT_EQ(Out(r), "");
  EXPECT_TRUE(r.commands.empty());
}

// ---- Nodes and files opened safely.

struct NodeCase {
  const char* name;
  // A link's target path, or a kind: "file", "fifo" or "directory".
  Json node;  // what /dev/sr1 is
  const char* says;
};

class LinuxStrangeNode : public ::testing::TestWithParam<NodeCase> {};

// A node that is not a CD-ROM drive's is named and left alone: never
// opened, never sent a SCSI command.
TEST_P(LinuxStrangeNode, IsNamedAndLeftAlone) {
  const NodeCase& c = GetParam();
  // No drive is added; /dev/sr1 is only the strange node.
  const emu::RunRecord r = ScenarioBuilder("linux")
                               .File(kPart, test::DvdrwPart())
                               .Set("args", {"--yes"})
                               .Set("linux", {{"nodes", {{"/dev/sr1", c.node}}}})
                               .Run();
  EXPECT_TRUE(HasError(r, std::string("\r\n/dev/sr1 is not a CD-ROM drive's device node") + c.says +
                              "; it is left alone."))
      << Err(r);
  // No SG_IO went to any node that is not a drive.
  EXPECT_TRUE(r.linux_run->sgio_elsewhere.empty());
  // Status 4: no drive found.
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_EQ(r.handles_at_exit, 0u);
}

// A link is named by its target and, for a character device, by its major:minor numbers.
INSTANTIATE_TEST_SUITE_P(
    Nodes, LinuxStrangeNode,
    ::testing::Values(
        NodeCase{"LinkToNull", "/dev/null", " (it leads to /dev/null): a character device 1:3"},
        NodeCase{"LinkToZero", "/dev/zero", " (it leads to /dev/zero): a character device 1:5"},
        NodeCase{"RegularFile", "file", ": a regular file"}, NodeCase{"Fifo", "fifo", ": a FIFO"},
        NodeCase{"Directory", "directory", ": a directory"}),
    [](const auto& p) { return std::string(p.param.name); });

// A device that answers INQUIRY as a disk gets no vendor command, whatever
// identity it claims.
TEST(LinuxNodes, ADiskThatClaimsAQuorlenIdentityIsLeftAlone) {
  // "type": 0 makes the drive answer INQUIRY as a direct-access disk.
  const emu::RunRecord r = ScenarioBuilder("linux")
                               .File(kPart, test::DvdrwPart())
                               .Set("args", {"--yes"})
                               .Drive({{"at", "/dev/sr0"}, {"type", 0}})
                               .Run();
  EXPECT_TRUE(HasError(r,
                       "\r\n/dev/sr0 answers as a direct-access disk (peripheral device type "
                       "0), not as a CD-ROM drive; it is left alone."));
  // Exactly one command, the INQUIRY that revealed the type; nothing follows it.
  ASSERT_EQ(r.commands.size(), 1u);
  EXPECT_EQ(test::CdbHex(r.commands[0]).substr(0, 2), "12");
  EXPECT_EQ(r.drives[0].revision, "1.10");
  EXPECT_EQ(r.exit_code, 4);
}

struct ImageCase {
  const char* name;
  // The existing comment gives the kinds; `why` is the reason the message must give.
  const char* kind;  // special_files kind, or "" for a missing file
  const char* why;
};

class LinuxImageFile : public ::testing::TestWithParam<ImageCase> {};

// An image file that is not a plain readable file is refused at once (a
// FIFO is never waited on), naming the folder and the reason.
TEST_P(LinuxImageFile, IsRefusedNamingTheFolderAndTheReason) {
  const ImageCase& c = GetParam();
  ScenarioBuilder pc("linux");
  pc.Set("args", {"--yes"}).Drive({{"at", "/dev/sr0"}});
  // With an empty kind no file is added, so the file is missing; otherwise the file is present but
  // marked special.
  if (*c.kind != '\0') {
    pc.File(kPart, test::DvdrwPart()).Set("linux", {{"special_files", {{kPart, c.kind}}}});
  }
  const emu::RunRecord r = pc.Run();
  // The run ends, so a FIFO image does not block it.
  EXPECT_FALSE(r.aborted) << *r.aborted;
  // The folder in the message is /home/user, where the program looks for the file.
  EXPECT_TRUE(HasError(r, std::string("\r\nkelvaro: cannot read the firmware file ") +
                              release::kFile + " in /home/user: " + c.why + "."))
      << Err(r);
  EXPECT_EQ(CommandsWith(r, "3b"), 0);
  EXPECT_EQ(r.exit_code, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LinuxImageFile,
    ::testing::Values(ImageCase{"Missing", "", "no such file"},
                      ImageCase{"Fifo", "fifo", "not a regular file"},
                      ImageCase{"Directory", "directory", "not a regular file"},
                      ImageCase{"Unreadable", "unreadable", "permission denied"}),
    [](const auto& p) { return std::string(p.param.name); });

// A directory per test process, named by its pid, under the host's temporary directory. Any file
// left from an earlier run is removed, so each path starts out absent.
fs::path TracePlace(const std::string& name) {
  const fs::path dir =
      fs::temp_directory_path() / ("kelvaro-safe-trace-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path path = dir / name;
  fs::remove(path);
  return path;
}

// The trace is opened once, without following a link or waiting on a FIFO,
// checked through that descriptor, and made private to its owner.
TEST(LinuxTrace, APlantedLinkOrFifoIsRefusedAndANewTraceIsPrivate) {
  // A real file that the planted link points to; its content must survive.
  const fs::path victim = TracePlace("victim.txt");
  { std::ofstream(victim) << "keep me"; }
  const fs::path link = TracePlace("planted.trace");
  fs::create_symlink(victim, link);
  const fs::path fifo = TracePlace("fifo.trace");
  // A real FIFO; the test stops here if it cannot be made.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Refusal {
    fs::path path;
    const char* why;
  };
  // A link and a FIFO are each refused with their own reason, and each run still updates the
  // drive.
  for (const Refusal& c : {Refusal{link, "is a symbolic link, which is not followed"},
                           Refusal{fifo, "is not a regular file"}}) {
    const emu::RunRecord r = Pc().Set("args", {"--yes", "--trace", c.path.string()}).Run();
    EXPECT_TRUE(HasError(r, "\r\nThe command trace was not written: " + c.path.string() + " " +
                                c.why + "; the run goes on without it."))
        << Err(r);
    EXPECT_EQ(r.drives[0].revision, release::kVersion);
  }
  std::ifstream in(victim);
  std::stringstream kept;
  kept << in.rdbuf();
  // The link was not followed: the victim keeps its content.
  EXPECT_EQ(kept.str(), "keep me");

  const fs::path fresh = TracePlace("fresh.trace");
  // umask(0) so that the 0600 mode checked below comes from the program and not from the test's
  // mask; the mask is restored right after the run.
  const mode_t old_mask = umask(0);
  const emu::RunRecord r = Pc().Set("args", {"--yes", "--trace=" + fresh.string()}).Run();
  umask(old_mask);
  EXPECT_EQ(r.exit_code, 0);
  struct stat st {};
  ASSERT_EQ(stat(fresh.c_str(), &st), 0);
  // Only the owner may read and write the new trace.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// ---- Exit statuses.

struct StatusCase {
  const char* name;
  // Changes the builder after Pc() and --yes have set it up.
  std::function<void(ScenarioBuilder&)> set_up;
  int status;
};

TEST(LinuxExitStatus, TellsTheOutcomesApart) {
  // Cases that add /dev/sr1 keep sr0, which is updated. A drive left as it was (disc, mount,
  // mismatch) therefore makes 3 win over 0, while an already current one leaves 0. Declined clears
  // --yes and answers 7. FailedPiece times out with no terminal and gives 1. A bad argument gives
  // 2. SIGTERM gives 128 + 15 = 143.
  const std::vector<StatusCase> cases = {
      {"Updated", [](ScenarioBuilder&) {}, 0},
      {"AlreadyCurrent",
       [](ScenarioBuilder& s) {
         s.Drive({{"at", "/dev/sr1"}, {"revision", release::kVersion}, {"date", release::kDate}});
       },
       0},
      {"Declined", [](ScenarioBuilder& s) { s.Set("args", Json::array()).Answers({7}); }, 3},
      {"OemMismatch",
       [](ScenarioBuilder& s) {
         s.File(kPart, test::DvdrwPart({{"normal_oem", "OTHERCO "}}));
       },
       3},
      {"HardwareMismatch",
       [](ScenarioBuilder& s) {
         s.File(kPart, test::DvdrwPart({{"hw", "REV 0900"}}));
       },
       3},
      {"DiscInserted",
       [](ScenarioBuilder& s) {
         s.Drive({{"at", "/dev/sr1"}, {"disc", "ready"}});
       },
       3},
      {"Mounted",
       [](ScenarioBuilder& s) {
         s.Drive({{"at", "/dev/sr1"}, {"mounted", "/mnt"}});
       },
       3},
      {"LowBattery",
       [](ScenarioBuilder& s) {
         s.Set("battery", {{"percent", 20}});
       },
       3},
      {"FailedPiece",
       [](ScenarioBuilder& s) {
         s.Drive({{"at", "/dev/sr1"},
                  {"faults", {{{"cdb", "3b07f0"}, {"offset", 65536}, {"reply", "timeout"}}}}});
         s.Set("args", {"--yes"}).Set("linux", {{"terminal", false}});
       },
       1},
      {"BadArgument",
       [](ScenarioBuilder& s) {
         s.Set("args", {"--yes", "--force"});
       },
       2},
      {"Stopped",
       [](ScenarioBuilder& s) {
         s.Set("interrupt", {{"cdb", "3b07f0"}, {"offset", kMiddlePiece}, {"signal", "SIGTERM"}});
       },
       143},
  };
  // A fresh builder per case, so no case's changes carry into the next.
  for (const StatusCase& c : cases) {
    ScenarioBuilder s = Pc();
    s.Set("args", {"--yes"});
    c.set_up(s);
    EXPECT_EQ(s.Run().exit_code, c.status) << c.name;
  }
  // No drive at all, and no arguments.
  const emu::RunRecord none = ScenarioBuilder("linux").File(kPart, test::DvdrwPart()).Run();
  EXPECT_EQ(none.exit_code, 4) << "no drive found";
}

// ---- Output for people and for scripts.

// Into a log: no line overwritten by a carriage return, a progress line for
// each tenth of the transfer, and a line end at the end of each stream.
TEST(LinuxOutput, ALogGetsWholeLines) {
  // Both streams go to files; sr2 has a disc, so it is refused while sr0 and sr1 are updated.
  const emu::RunRecord r = Pc({"/dev/sr0", "/dev/sr1"})
                               .Set("args", {"--yes"})
                               .Set("linux", {{"stdout", "file"}, {"stderr", "file"}})
                               .Drive({{"at", "/dev/sr2"}, {"disc", "ready"}})
                               .Run();
  // Status 3 because sr2 was left as it was.
  EXPECT_EQ(r.exit_code, 3);
  // Every carriage return must be followed at once by a line feed.
  for (std::size_t at = Out(r).find('\r'); at != std::string::npos;
       at = Out(r).find('\r', at + 1)) {
    EXPECT_EQ(Out(r)[at + 1], '\n') << "a carriage return alone at byte " << at;
  }
  // One line for each tenth of each transfer: 0%, 10%, 21%, 31% ...
  std::vector<int> tenths;
  for (std::size_t at = Out(r).find("\nProcessing "); at != std::string::npos;
       at = Out(r).find("\nProcessing ", at + 1)) {
    // "\nProcessing " is 12 characters, so stoi reads the percent right after it; dividing by 10
    // gives its tenth, for example 21 to 2.
    tenths.push_back(std::stoi(Out(r).substr(at + 12)) / 10);
  }
  const std::vector<int> each = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  std::vector<int> twice = each;
  twice.insert(twice.end(), each.begin(), each.end());
  // Eleven lines per transfer, 0% to 100%, for each of the two updated drives.
  EXPECT_EQ(tenths, twice);
  // The last progress line of each transfer, once per drive.
  EXPECT_EQ(Count(Out(r), "\nProcessing 100% --> Data transfer complete\r\n"), 2);
  EXPECT_EQ(Out(r).back(), '\n');
  EXPECT_EQ(Err(r).back(), '\n');
  // Refusals and failures go to standard error, not into the log of the run.
  EXPECT_TRUE(HasError(r, "Disc is inserted into DVD-RW."));
  EXPECT_EQ(Out(r).find("Disc is inserted"), std::string::npos);
}

TEST(LinuxOutput, ATerminalGetsOneProgressLineAndTheSameLineEnds) {
  // On a terminal, a carriage return redraws the progress line in place.
  const emu::RunRecord r = Pc().Set("args", {"--yes"}).Run();
  EXPECT_TRUE(Has(r, "\rProcessing 1%\rProcessing 3%"));
  EXPECT_EQ(Out(r).back(), '\n');
}

Json JsonOf(const emu::RunRecord& r) {
  // The whole of standard output must parse as JSON.
  return Json::parse(Out(r));  // throws, and fails the test, unless it is one document
}

TEST(LinuxOutput, JsonGivesTheUpdateAsOneDocument) {
  // sr1 is mounted and left alone, while sr0 is updated.
  const emu::RunRecord r = Pc({"/dev/sr0"})
                               .Set("args", {"--yes", "--json"})
                               .Drive({{"at", "/dev/sr1"}, {"mounted", "/media/disc"}})
                               .Run();
  EXPECT_EQ(r.exit_code, 3);
  const Json doc = JsonOf(r);
  EXPECT_EQ(doc["program"], "kelvaro 2.33H");
  EXPECT_EQ(doc["run"], "update");
  EXPECT_EQ(doc["exit_status"], 3);
  ASSERT_EQ(doc["drives"].size(), 2u);
  // The left-alone drive comes first in the document, ahead of sr0.
  const Json& left = doc["drives"][0];
  EXPECT_EQ(left["node"], "/dev/sr1");
  EXPECT_EQ(left["outcome"], "left-alone");
  const Json& d = doc["drives"][1];
  EXPECT_EQ(d["node"], "/dev/sr0");
  // The vendor without its trailing padding; the product keeps its inner spaces.
  EXPECT_EQ(d["vendor"], "QUORLEN");
  EXPECT_EQ(d["product"], "DVD-RW  QRX-B10");
  // The dates in the document are short dates, "05/10/20" for 1.10.
  EXPECT_EQ(d["before"], (Json{{"revision", "1.10"}, {"date", "05/10/20"}}));
  EXPECT_EQ(d["after"], (Json{{"revision", release::kVersion}, {"date", release::kDate}}));
  EXPECT_EQ(d["outcome"], "updated");
  EXPECT_NE(std::find(d["words"].begin(), d["words"].end(), "Success to update the firmware."),
            d["words"].end());
  // The program's lines went to standard error.
  EXPECT_TRUE(HasError(r, "Success to update the firmware."));
}

TEST(LinuxOutput, JsonGivesTheListingAsOneDocument) {
  // sr0 could update, sr1 is current and sr2 is another maker's.
  const emu::RunRecord r =
      Pc({"/dev/sr0"})
          .Set("args", {"--list", "--json"})
          .Drive({{"at", "/dev/sr1"}, {"revision", release::kVersion}, {"date", release::kDate}})
          .Drive({{"at", "/dev/sr2"}, {"vendor", "OTHERCO "}})
          .Run();
  EXPECT_EQ(r.exit_code, 0);
  const Json doc = JsonOf(r);
  EXPECT_EQ(doc["run"], "list");
  ASSERT_EQ(doc["drives"].size(), 3u);
  EXPECT_EQ(doc["drives"][0]["verdict"], "would-update");
  EXPECT_EQ(doc["drives"][0]["to"], release::kVersion);
  // A listing sends nothing, so "after" is null.
  EXPECT_EQ(doc["drives"][0]["after"], nullptr);
  EXPECT_EQ(doc["drives"][1]["verdict"], "current");
  EXPECT_EQ(doc["drives"][2]["verdict"], "not-applicable");
  // "OTHERCO " is reported without its trailing space.
  EXPECT_EQ(doc["drives"][2]["vendor"], "OTHERCO");
}

// ---- Power.

struct PowerCase {
  const char* name;
  // The scenario's battery object: "percent", with "ac" when on the charger.
  Json battery;
  bool ignore_power;
  bool updates;
};

class LinuxPower : public ::testing::TestWithParam<PowerCase> {};

// Each case sets the battery and chooses whether --ignore-power is passed.
TEST_P(LinuxPower, ADriveIsNotChangedOnANearlyEmptyBattery) {
  const PowerCase& c = GetParam();
  ScenarioBuilder pc = Pc();
  pc.Set("battery", c.battery);
  // --ignore-power is added only when the case asks for it.
  pc.Set("args", c.ignore_power ? Json{"--yes", "--ignore-power"} : Json{"--yes"});
  const emu::RunRecord r = pc.Run();
  EXPECT_EQ(r.drives[0].revision, c.updates ? release::kVersion : "1.10");
  // The refusal message appears exactly when the drive is not updated.
  EXPECT_EQ(HasError(r,
                     "\r\n/dev/sr0 is not updated: the computer runs on its battery at 20 %. "
                     "Connect the charger and run the update again (--ignore-power updates on "
                     "the battery)."),
            !c.updates);
  // A refused drive gets no WRITE BUFFER.
  if (!c.updates) {
    EXPECT_EQ(CommandsWith(r, "3b"), 0);
  }
  EXPECT_EQ(r.exit_code, c.updates ? 0 : 3);
}

// 20 % on the battery refuses; the charger, 50 %, or --ignore-power lets the update run.
INSTANTIATE_TEST_SUITE_P(
    Batteries, LinuxPower,
    ::testing::Values(PowerCase{"Low", {{"percent", 20}}, false, false},
                      PowerCase{"LowOnTheCharger", {{"percent", 20}, {"ac", true}}, false, true},
                      PowerCase{"Half", {{"percent", 50}}, false, true},
                      PowerCase{"LowIgnored", {{"percent", 20}}, true, true}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kelvaro
