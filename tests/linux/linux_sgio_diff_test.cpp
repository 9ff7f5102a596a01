// The real Linux program (`kelvaro`, with libkelvaro-sgio-linux.so
// preloaded) against kelvaro-emu's emulated Linux on the same scenarios: the
// Windows NT rows of the Wine tests moved to Linux (drive letters D:, E:, ...
// become /dev/sr0, sr1, ...; code page 932 becomes a Japanese locale), and
// the Linux PC's own cases (no right to send vendor commands, a mounted or
// held drive, a node the user may not open, no terminal). Both runs must end
// with the same commands on the wire (CDB, direction, length, time-out,
// status, sense, data, emulated time), console bytes, exit code, emulated
// time and final firmware. The real program names its private device folder
// where kelvaro-emu's program says /dev; that alone is mapped back before the
// consoles are compared.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "release/release_facts.h"
#include "tests/linux/runner/linux_runner.h"

namespace kelvaro::linux_run {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const char byte : bytes) {
    const auto c = static_cast<unsigned char>(byte);
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// A folder of the running test's own: CTest runs the tests side by side.
fs::path WorkDir() {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "." + test->name();
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  const fs::path dir = fs::path(KELVARO_LINUX_WORK) / name;
  // The last run of each test is kept for a look; older ones go.
  static std::string emptied;
  if (emptied != name) {
    fs::remove_all(dir);
    emptied = name;
  }
  fs::create_directories(dir);
  return dir;
}

// An NT row's scenario on the Linux PC: the same drives, files, faults and
// answers, with drive letter X: at /dev/sr(X - 'D').
fs::path LinuxScenarioOf(const std::string& nt_name) {
  std::ifstream in(std::string(KELVARO_NT_SCENARIOS) + "/" + nt_name);
  Json scenario = Json::parse(in);
  scenario["os"] = "linux";
  if (scenario.value("codepage", 437) == 932) scenario["linux"] = {{"locale", "ja_JP.UTF-8"}};
  scenario.erase("codepage");
  bool dvdrom = false;
  for (Json& drive : scenario["drives"]) {
    const std::string letter = drive["at"];
    drive["at"] = "/dev/sr" + std::to_string(letter[0] - 'D');
    dvdrom = dvdrom || drive.value("kind", "") == "dvdrom";
  }
  // The Linux program asks before it changes a DVD-ROM drive, where the
  // Windows one does not: the person answers Yes.
  if (dvdrom && !scenario.contains("answers")) scenario["answers"] = {6};
  const fs::path path = WorkDir() / ("linux-" + nt_name);
  std::ofstream(path) << scenario.dump(2) << "\n";
  return path;
}

Json EmuReport(const fs::path& scenario) {
  const fs::path report = WorkDir() / (scenario.stem().string() + ".emu.json");
  fs::remove(report);
  const std::string command = std::string(KELVARO_EMU_PATH) + " " + Quoted(scenario.string()) +
                              " --report " + Quoted(report.string()) + " >/dev/null 2>&1";
  // The exit status is the program's (the Linux program has several); an
  // invalid scenario writes no report.
  const int status = std::system(command.c_str());
  if (status == -1 || !WIFEXITED(status) || !fs::exists(report)) {
    throw std::runtime_error("kelvaro-emu failed on " + scenario.string());
  }
  std::ifstream in(report);
  return Json::parse(in);
}

LinuxTools Tools() {
  return {KELVARO_LINUX_PROGRAM, KELVARO_LINUX_DEFINED_PROGRAM, KELVARO_LINUX_CHECKING_PROGRAM,
          KELVARO_SGIO_LINUX_LIBRARY};
}

void Compare(const std::string& where, const Json& emu, const Json& real,
             std::vector<std::string>& out) {
  if (emu != real) out.push_back(where + ": emu " + emu.dump() + ", real " + real.dump());
}

// Where two consoles part, with a little of each around it.
std::string FirstDifference(const std::string& emu, const std::string& real) {
  std::size_t at = 0;
  while (at < emu.size() && at < real.size() && emu[at] == real[at]) ++at;
  const std::size_t from = at >= 24 ? at - 24 : 0;
  // A cut may fall inside a UTF-8 character: shown replaced, never thrown.
  const auto shown = [from](const std::string& text) {
    return Json(text.substr(from, 64)).dump(-1, ' ', false, Json::error_handler_t::replace);
  };
  return "first difference at byte " + std::to_string(at) + " of " + std::to_string(emu.size()) +
         " (emu) and " + std::to_string(real.size()) + " (real): emu " + shown(emu) + ", real " +
         shown(real);
}

// Every difference between kelvaro-emu's report and the real program's, the
// drive commands first: a fault on the wire shows there before it shows in
// anything the program says about it.
std::vector<std::string> Differences(const Json& emu, const LinuxRun& real) {
  std::vector<std::string> out;
  const Json& a = emu["commands"];
  const Json& b = real.report["commands"];
  if (a.size() != b.size()) {
    out.push_back("commands: emu sent " + std::to_string(a.size()) + ", real " +
                  std::to_string(b.size()));
  }
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    for (const char* field : {"at", "transport", "cdb", "dir", "length", "timeout_ms", "status",
                              "sense", "data_hex", "at_ms"}) {
      Compare("commands[" + std::to_string(i) + "]." + field, a[i].value(field, Json()),
              b[i].value(field, Json()), out);
    }
  }
  Compare("exit_code", emu["exit_code"], real.report["exit_code"], out);
  // The real program's folders are the run's; kelvaro-emu's are the
  // scenario's /dev and current directory.
  const auto as_emulated = [&](const std::string& text) {
    return Replaced(Replaced(text, real.device_dir, "/dev"), real.cwd,
                    emu.value("cwd", std::string("/home/user")));
  };
  const std::string console = as_emulated(real.console);
  if (emu["console_hex"] != Hex(console)) {
    out.push_back("console: " + FirstDifference(emu["console"].get<std::string>(), console));
  }
  const std::string errors = as_emulated(real.errors);
  if (emu["stderr_hex"] != Hex(errors)) {
    out.push_back("stderr: " + FirstDifference(emu["stderr"].get<std::string>(), errors));
  }
  Compare("sgio_elsewhere", emu["sgio_elsewhere"], real.report["sgio_elsewhere"], out);
  Compare("virtual_ms", emu["virtual_ms"], real.report["virtual_ms"], out);
  Compare("drives", emu["drives"], real.report["drives"], out);
  return out;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "  " + line + "\n";
  return text;
}

struct Row {
  const char* name;
  const char* nt_scenario;     // an NT row of the Wine tests, moved to Linux
  const char* linux_scenario;  // or a Linux scenario of tests/linux/scenarios
};

void PrintTo(const Row& row, std::ostream* os) {
  *os << row.name;
}

fs::path ScenarioOf(const Row& row) {
  if (row.nt_scenario != nullptr) return LinuxScenarioOf(row.nt_scenario);
  return fs::path(KELVARO_LINUX_SCENARIOS) / row.linux_scenario;
}

class LinuxSgioRowTest : public testing::TestWithParam<Row> {};

TEST_P(LinuxSgioRowTest, RealProgramMatchesKelvaroEmu) {
  const fs::path scenario = ScenarioOf(GetParam());
  const Json emu = EmuReport(scenario);
  const LinuxRun real = RunLinuxProgram(Tools(), scenario.string(), WorkDir().string());

  for (const Json& command : emu["commands"]) ASSERT_EQ(command["transport"], "sgio");
  const std::vector<std::string> differences = Differences(emu, real);
  EXPECT_TRUE(differences.empty())
      << "the real kelvaro differs from kelvaro-emu on " << scenario.filename() << ":\n"
      << Joined(differences);
}

// The NT rows that mean something on Linux. Left out: the IEEE 1394 drive
// and the Intel accelerator's key (Windows alone asks for them) and Vista
// (on Linux the same run as XP's).
INSTANTIATE_TEST_SUITE_P(
    NtRows, LinuxSgioRowTest,
    testing::Values(Row{"dvdrw_update", "nt-dvdrw-update-winxp.json", nullptr},
                    Row{"dvdrw_update_japanese", "nt-dvdrw-update-winxp-932.json", nullptr},
                    Row{"two_drives", "nt-two-drives-winxp.json", nullptr},
                    Row{"check_condition", "nt-check-condition-winxp.json", nullptr},
                    Row{"timeout", "nt-timeout-winxp.json", nullptr},
                    Row{"dvdrom_update", "nt-dvdrom-update-winxp.json", nullptr},
                    Row{"dvdrom_failed_block", "nt-dvdrom-failed-block-winxp.json", nullptr},
                    Row{"declined", "nt-declined-winxp.json", nullptr}),
    [](const testing::TestParamInfo<Row>& param) { return std::string(param.param.name); });

INSTANTIATE_TEST_SUITE_P(
    LinuxPc, LinuxSgioRowTest,
    testing::Values(Row{"no_rawio", nullptr, "linux-no-rawio.json"},
                    Row{"mounted_and_busy", nullptr, "linux-mounted-busy.json"},
                    Row{"no_node_access", nullptr, "linux-no-node-access.json"},
                    Row{"unattended_yes", nullptr, "linux-unattended-yes.json"},
                    Row{"no_terminal", nullptr, "linux-no-terminal.json"},
                    Row{"old_date_kept", nullptr, "linux-old-date-kept.json"},
                    Row{"sigint_mid_transfer", nullptr, "linux-sigint-mid-transfer.json"},
                    Row{"sigpipe_mid_transfer", nullptr, "linux-sigpipe-mid-transfer.json"},
                    Row{"strange_nodes", nullptr, "linux-strange-nodes.json"},
                    Row{"device_link", nullptr, "linux-device-link.json"},
                    Row{"low_battery", nullptr, "linux-low-battery.json"},
                    Row{"log_output", nullptr, "linux-log-output.json"},
                    Row{"json_list", nullptr, "linux-json-list.json"},
                    Row{"retry_limit", nullptr, "linux-retry-limit.json"},
                    Row{"image_fifo", nullptr, "linux-image-fifo.json"}),
    [](const testing::TestParamInfo<Row>& param) { return std::string(param.param.name); });

// The program built with the emulator's default parts as the release's files
// (kelvaro-checking) refuses a drive whose files are not those, before
// anything is sent to it, and updates it with them.
INSTANTIATE_TEST_SUITE_P(
    ReleaseFiles, LinuxSgioRowTest,
    testing::Values(Row{"right_files", nullptr, "linux-release-files-right.json"},
                    Row{"flipped_byte", nullptr, "linux-release-files-flipped-byte.json"},
                    Row{"three_mib_normal_part", nullptr, "linux-release-files-three-mib.json"},
                    Row{"short_kernel_part", nullptr, "linux-release-files-short-kernel.json"}),
    [](const testing::TestParamInfo<Row>& param) { return std::string(param.param.name); });

// What the rows above compare is the check itself: the real program refuses
// the drive (status 3, the drive untouched, the line on standard error) or
// updates it with the release's files.
TEST(LinuxSgio, TheCheckingProgramRefusesWhatIsNotTheReleasesFiles) {
  struct Case {
    const char* scenario;
    const char* says;  // nullptr: the drive is updated
  };
  for (const Case& c : {
           Case{"linux-release-files-right.json", nullptr},
           Case{"linux-release-files-flipped-byte.json",
                "R5508771.119 is not the release's file: expected SHA-256 "},
           Case{"linux-release-files-three-mib.json",
                "R5508771.119 is not the release's file: expected 2097152 bytes, found 3145728."},
           Case{"linux-release-files-short-kernel.json",
                "R5508770.119 is not the release's file: expected 131072 bytes, found 65536."},
       }) {
    const LinuxRun real = RunLinuxProgram(
        Tools(), (fs::path(KELVARO_LINUX_SCENARIOS) / c.scenario).string(), WorkDir().string());
    const Json& drive = real.report["drives"][0];
    if (c.says == nullptr) {
      EXPECT_EQ(real.report["exit_code"], 0) << c.scenario << ": " << real.console;
      EXPECT_EQ(drive["revision"], "1.19") << c.scenario;
      continue;
    }
    EXPECT_EQ(real.report["exit_code"], 3) << c.scenario << ": " << real.console;
    EXPECT_NE(real.errors.find(c.says), std::string::npos) << c.scenario << ": " << real.errors;
    EXPECT_EQ(drive["revision"], "1.10") << c.scenario;
    EXPECT_EQ(drive["mode"], "normal") << c.scenario;
    for (const Json& command : real.report["commands"]) {
      EXPECT_NE(command["cdb"].get<std::string>().substr(0, 2), "3b") << c.scenario;
    }
  }
}

// The release's update of a QRX-B10 reaches the drive whole through the real
// program's SG_IO: the drive ends on the release's version after the same commands as
// kelvaro-emu's run of the NT scenario sends on Windows XP.
TEST(LinuxSgio, UpdatesQrxB10WithTheCommandsOfTheNtRun) {
  const Json nt = EmuReport(fs::path(KELVARO_NT_SCENARIOS) / "nt-dvdrw-update-winxp.json");
  const LinuxRun real = RunLinuxProgram(
      Tools(), LinuxScenarioOf("nt-dvdrw-update-winxp.json").string(), WorkDir().string());
  ASSERT_EQ(real.report["exit_code"], 0) << real.console;
  ASSERT_EQ(real.report["drives"][0]["revision"], release::kVersion);
  ASSERT_EQ(real.report["drives"][0]["mode"], "normal");
  const Json& a = nt["commands"];
  const Json& b = real.report["commands"];
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (const char* field :
         {"cdb", "dir", "length", "timeout_ms", "status", "sense", "data_hex"}) {
      EXPECT_EQ(a[i].value(field, Json()), b[i].value(field, Json()))
          << "command " << i << " " << field;
    }
  }
}

// A real SIGINT (Ctrl-C) and a real SIGPIPE (its output closed) in the
// middle of the pieces: the real program finishes the drive it is changing,
// which ends on the new firmware, and starts no other.
TEST(LinuxSgio, RealSignalsInTheMiddleOfThePiecesLeaveTheDriveUpdated) {
  struct Case {
    const char* scenario;
    int exit_code;
  };
  for (const Case& c :
       {Case{"linux-sigint-mid-transfer.json", 130}, Case{"linux-sigpipe-mid-transfer.json", 0}}) {
    const fs::path scenario = fs::path(KELVARO_LINUX_SCENARIOS) / c.scenario;
    const LinuxRun real = RunLinuxProgram(Tools(), scenario.string(), WorkDir().string());
    EXPECT_EQ(real.report["exit_code"], c.exit_code) << c.scenario << "\n" << real.errors;
    EXPECT_EQ(real.report["drives"][0]["revision"], release::kVersion) << c.scenario;
    EXPECT_EQ(real.report["drives"][0]["mode"], "normal") << c.scenario;
    for (const Json& command : real.report["commands"]) {
      if (command["cdb"].get<std::string>().rfind("3b", 0) != 0) continue;
      EXPECT_EQ(command["at"], "/dev/sr0") << c.scenario << " " << command.dump();
    }
  }
}

// Without the right to send vendor commands: one clear line naming the node,
// no WRITE BUFFER reached the drive, and its firmware is what it was.
TEST(LinuxSgio, RefusesClearlyWithoutTheRightToSendVendorCommands) {
  const fs::path scenario = fs::path(KELVARO_LINUX_SCENARIOS) / "linux-no-rawio.json";
  const LinuxRun real = RunLinuxProgram(Tools(), scenario.string(), WorkDir().string());
  const std::string console = Replaced(real.errors, real.device_dir, "/dev");
  EXPECT_NE(console.find("\r\n/dev/sr0: the kernel refused a vendor command; sending the firmware "
                         "needs root or the CAP_SYS_RAWIO capability. The drive was not changed "
                         "by it."),
            std::string::npos)
      << console;
  EXPECT_NE(real.report["exit_code"], 0);
  for (const Json& command : real.report["commands"]) {
    EXPECT_NE(command["cdb"].get<std::string>().substr(0, 2), "3b") << command.dump();
  }
  // The same drive when the person declines: untouched.
  std::ifstream in(scenario);
  Json declined = Json::parse(in);
  declined["answers"] = {7};
  const fs::path declined_path = WorkDir() / "linux-no-rawio-declined.json";
  std::ofstream(declined_path) << declined.dump();
  const Json untouched = EmuReport(declined_path);
  EXPECT_EQ(real.report["drives"], untouched["drives"]);
}

// The runner as a command: the console bytes on standard output and the
// program's exit code; exit 3 with one line on standard error for a scenario
// it cannot set up.
TEST(LinuxSgio, RunnerCommandLine) {
  const fs::path out = WorkDir() / "cli-stdout.bin";
  const fs::path err = WorkDir() / "cli-stderr.txt";
  const fs::path report = WorkDir() / "cli-report.json";
  const auto run = [&](const std::string& scenario) {
    const std::string command = std::string(KELVARO_RUNNER_PATH) + " " + Quoted(scenario) +
                                " --report " + Quoted(report.string()) + " >" +
                                Quoted(out.string()) + " 2>" + Quoted(err.string());
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };

  ASSERT_EQ(run(std::string(KELVARO_LINUX_SCENARIOS) + "/linux-no-rawio.json"), 1) << ReadAll(err);
  std::ifstream in(report);
  const Json written = Json::parse(in);
  EXPECT_EQ(written["exit_code"], 1);
  EXPECT_EQ(written["console_hex"], Hex(ReadAll(out)));
  EXPECT_TRUE(written["not_given"].contains("answers_exhausted"));
  EXPECT_FALSE(written.contains("answers_exhausted"));

  EXPECT_EQ(run(std::string(KELVARO_NT_SCENARIOS) + "/nt-declined-winxp.json"), 3);
  EXPECT_EQ(ReadAll(err),
            "kelvaro-linux: the Linux program runs on \"os\": \"linux\" scenarios only, not "
            "\"winxp\"\n");
  EXPECT_EQ(ReadAll(out), "");
}

}  // namespace
}  // namespace kelvaro::linux_run
