// kelvaro-emu as a user runs it: exit status, standard output and error, and
// the report file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include "release/release_facts.h"

namespace {

// status is the emulator's exit code, or -1 when the shell did not exit normally, for instance on
// a signal.
struct Result {
  int status;
  std::string out;
  std::string err;
};

// A file that cannot be opened reads as an empty string, so a missing stdout or report shows up as
// a failed comparison rather than a crash.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// CTest runs the cases in parallel processes: each gets files of its own.
std::string TempPath(const std::string& name) {
  // current_test_info is only set while a test body runs, so TempPath may only be called from
  // inside a TEST.
  const auto* test = testing::UnitTest::GetInstance()->current_test_info();
  // For example pid 4242 in MissingScenarioFileIsInvalid gives
  // kelvaro_cli_4242_MissingScenarioFileIsInvalid_stdout under the test temp dir.
  return testing::TempDir() + "kelvaro_cli_" + std::to_string(getpid()) + "_" + test->name() + "_" +
         name;
}

Result RunEmu(const std::string& args) {
  const std::string out = TempPath("stdout");
  const std::string err = TempPath("stderr");
  // The command goes through the shell, which does the redirections; args may therefore carry
  // their own redirection, as the stdin case does.
  const std::string cmd = std::string(KELVARO_EMU_PATH) + " " + args + " >" + out + " 2>" + err;
  const int raw = std::system(cmd.c_str());
  // std::system returns a wait status, so WIFEXITED and WEXITSTATUS are needed to get the plain
  // exit code.
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out), ReadFile(err)};
}

std::string WriteScenario(const std::string& name, const std::string& json) {
  const std::string path = TempPath(name);
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the emulator reads it.
  std::ofstream(path) << json;
  return path;
}

TEST(KelvaroEmu, RunsAScenarioAndWritesItsReport) {
  // A scenario with no drives: the program finds no target and the run exits with status 1.
  const std::string scenario = WriteScenario("ok.json", R"({"os":"winxp"})");
  const std::string report = TempPath("report.json");
  const Result r = RunEmu(scenario + " --report " + report);
  EXPECT_EQ(r.status, 1);
  // rfind with position 0 is a starts-with check: the console opens with a newline and the
  // program's banner.
  EXPECT_EQ(r.out.rfind("\n/// Kelvaro Ver2.33H\n\r\nAvailable target is not found.", 0), 0u);
  EXPECT_NE(r.out.find("KELPIX"), std::string::npos);  // the box, drawn inline
  // Standard error is compared whole: one diagnostic line, then the summary naming the report
  // path.
  EXPECT_EQ(r.err,
            "kelvaro-emu: no drives in this scenario\n"
            "kelvaro-emu: exit status 1 (no drive to update was found, or the run was stopped); "
            "0.000 s of emulated time; report: " +
                report + "\n");
  const auto json = nlohmann::json::parse(ReadFile(report));
  EXPECT_EQ(json["exit_code"], 1);
  EXPECT_EQ(json["boxes"][0]["style"], 17);
}

TEST(KelvaroEmu, InvalidScenarioExitsWithTwoAndOneLineNamingTheField) {
  for (const auto& [json, field] : {std::pair{R"({"os":"winxp","extra":true})", "extra"},
                                    std::pair{R"({"codepage":"x"})", "codepage"}}) {
    const std::string scenario = WriteScenario("bad.json", json);
    const Result r = RunEmu(scenario);
    EXPECT_EQ(r.status, 2) << json;
    EXPECT_EQ(r.out, "") << json;
    ASSERT_FALSE(r.err.empty());
    // The first newline being the last character proves the message is exactly one line.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;  // exactly one line
    EXPECT_NE(r.err.find(std::string("\"") + field + "\""), std::string::npos) << r.err;
  }
}

TEST(KelvaroEmu, MissingScenarioFileIsInvalid) {
  const Result r = RunEmu(TempPath("does-not-exist.json"));
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("cannot read"), std::string::npos);
}

TEST(KelvaroEmu, VersionIsTheProgramsVersion) {
  const Result r = RunEmu("--version");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "kelvaro-emu 2.33H (runs Kelvaro Ver2.33H)\n");
}

// The demo from standard input, with the report named in the --report=FILE
// form: the summary tells each drive's firmware before and after.
TEST(KelvaroEmu, SummaryOnStandardErrorAfterTheConsole) {
  const std::string report = TempPath("report.json");
  const std::string scenario = WriteScenario(
      "two.json",
      R"({"comment":"one drive updated, one declined","os":"winxp","answers":[7,6,7],)"
      R"("files":{"@releaseFile":{"dvdrw_part":{}}},"drives":[{"at":"D:"},{"at":"E:"}]})");
  // "-" makes the emulator read the scenario from standard input, which the shell redirects from
  // the file.
  const Result r = RunEmu("- --report=" + report + " <" + scenario);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.find("kelvaro-emu:"), std::string::npos);  // stdout is the console alone
  // Only the part of the summary that does not depend on emulated time is fixed; the time is
  // checked against the report below.
  const std::string lines =
      std::string("kelvaro-emu: D: DVD-RW 1.10 05/10/20 -> ") + kelvaro::release::kVersion + " " +
      kelvaro::release::kDate +
      ": updated\n"
      "kelvaro-emu: E: DVD-RW 1.10 05/10/20 -> 1.10 05/10/20: not updated: a question was "
      "answered No, and nothing was written to the drive\n"
      "kelvaro-emu: exit status 0 (the program went through all its drives; 0 also when some "
      "were declined or refused); ";
  EXPECT_EQ(r.err.substr(0, lines.size()), lines);
  const auto ms = nlohmann::json::parse(ReadFile(report))["virtual_ms"].get<std::uint64_t>();
  // Milliseconds become seconds with three decimals: 1234 gives "1" and "234" from
  // "1234".substr(1); 5 gives "0" and "005" from "1005".substr(1), so "0.005".
  const std::string time = std::to_string(ms / 1000) + "." +
                           std::to_string(ms % 1000 + 1000).substr(1) +
                           " s of emulated time; report: " + report + "\n";
  // std::min keeps substr from throwing when standard error is shorter than the expected lines;
  // the comparison then just fails.
  EXPECT_EQ(r.err.substr(std::min(lines.size(), r.err.size())), time);
}

TEST(KelvaroEmu, WarnsAboutSlipsWithoutChangingTheExitStatus) {
  struct Case {
    const char* json;
    int status;
    const char* warning;
  };
  // Each scenario has a slip the emulator warns about; none finds a drive to update, so every
  // status stays 1.
  const Case cases[] = {
      {R"({"os":"winxp","drives":[{"at":"ha0:t1"}]})", 1,
       "warning: the drive at ha0:t1 is never seen: on \"winxp\" the program sees drive letters "
       "only (\"D:\" to \"Z:\")"},
      {R"({"os":"winxp","drives":[{"at":"ide0"}]})", 1, "the drive at ide0 is never seen"},
      {R"({"os":"dos","drives":[{"at":"D:"}]})", 1,
       "warning: the drive at D: is never seen: under DOS the program sees only"},
      {R"({"os":"win98","drives":[{"at":"ha0:t1"}]})", 1,
       "the drive at ha0:t1 is never seen: the scenario gives no ASPI manager (\"aspi\")"},
      {R"({"os":"win98","aspi":{"adapters":["ESDI_506"]},"drives":[{"at":"ha0:t3"}]})", 1,
       "the program searches targets 0 to 1 on this adapter"},
      {R"({"os":"winxp","answers":[6,6]})", 1,
       "warning: 2 answers were never used (the scenario gives 2, the program asked 0 questions)"},
      {R"({"os":"winxp","codepage":437,"codepage":932})", 1,
       "warning: field \"codepage\" is given more than once; the last one counts"},
  };
  for (const Case& c : cases) {
    const Result r = RunEmu(WriteScenario("slip.json", c.json));
    EXPECT_EQ(r.status, c.status) << c.json;
    EXPECT_NE(r.err.find(c.warning), std::string::npos) << c.json << "\n" << r.err;
  }
  // Neither does a drive the system sees, nor an answer the Linux program
  // read on its terminal.
  const Result seen =
      RunEmu(WriteScenario("seen.json", R"({"drives":[{"at":"D:","kind":"other"}]})"));
  // No warning of any kind may appear for a drive the system does see.
  EXPECT_EQ(seen.err.find("warning"), std::string::npos) << seen.err;
  const Result asked = RunEmu(WriteScenario(
      "asked.json", R"({"os":"linux","answers":[6],"files":{"@releaseFile":{"dvdrw_part":{}}},)"
                    R"("drives":[{"at":"/dev/sr0"}]})"));
  // The Linux program reads its answer from the terminal, so the one answer counts as used and no
  // unused-answers warning is given.
  EXPECT_EQ(asked.status, 0) << asked.err;
  EXPECT_EQ(asked.err.find("never used"), std::string::npos) << asked.err;
}

TEST(KelvaroEmu, JapaneseConsoleAsUtf8OnRequestWhileTheReportKeepsTheBytes) {
  const std::string scenario = WriteScenario("ja.json", R"({"codepage":932})");
  const std::string report = TempPath("report.json");
  const Result utf8 = RunEmu(scenario + " --console=utf8 --report " + report);
  const Result bytes = RunEmu(scenario + " --console=bytes");
  const auto json = nlohmann::json::parse(ReadFile(report));
  // The report's console is the decoded text, while console_hex holds the program's raw bytes.
  const std::string console = json["console"];
  // The decoded console and box text are on stdout; the bytes stay in the report.
  EXPECT_NE(utf8.out.find(console.substr(console.size() - 12)), std::string::npos);
  EXPECT_EQ(bytes.out.find(console.substr(console.size() - 12)), std::string::npos);
  const std::string hex = json["console_hex"];
  std::string raw;
  // Each pair of hex digits becomes one byte; the bound k + 1 < size leaves out a trailing odd
  // digit.
  for (std::size_t k = 0; k + 1 < hex.size(); k += 2)
    raw.push_back(static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16)));
  // If the bytes equalled the decoded text, the two console modes could not be told apart.
  ASSERT_NE(raw, console);  // code page 932 bytes, not UTF-8
  EXPECT_NE(bytes.out.find(raw.substr(raw.size() - 12)), std::string::npos);
}

TEST(KelvaroEmu, InvalidJsonNamesTheFile) {
  const std::string scenario = WriteScenario("broken.json", R"({"os":)");
  const Result r = RunEmu(scenario);
  EXPECT_EQ(r.status, 2);
  // Starts-with check: the message begins by naming the scenario file.
  EXPECT_EQ(r.err.rfind("kelvaro-emu: " + scenario + ": invalid scenario: not valid JSON", 0), 0u)
      << r.err;
}

TEST(KelvaroEmu, HelpDescribesTheTool) {
  const Result r = RunEmu("--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("--report"), std::string::npos);
}

}  // namespace

namespace {

// A run of the Linux edition traced, then replayed by kelvaro-emu: the same
// console bytes; a trace edited in one CDB byte stops the replay there.
TEST(KelvaroEmu, ReplaysATraceToTheSameConsoleAndNamesAnEditedCommand) {
  const std::string trace = TempPath("run.trace");
  const std::string drive =
      R"("files":{"@releaseFile":{"dvdrw_part":{}}},"drives":[{"at":"/dev/sr0"}]})";
  // The traced and plain scenarios differ only in the --trace arguments, so a replay of the plain
  // one must issue the same commands.
  const std::string traced = WriteScenario(
      "traced.json", R"({"os":"linux","args":["--yes","--trace",")" + trace + "\"]," + drive);
  const std::string plain =
      WriteScenario("plain.json", R"({"os":"linux","args":["--yes"],)" + drive);

  const Result first = RunEmu(traced + " --console=bytes");
  ASSERT_EQ(first.status, 0) << first.err;
  // The replay checks each command against the trace; 77 commands match and the console output
  // must be identical.
  const Result again = RunEmu(plain + " --console=bytes --replay " + trace);
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, first.out);
  EXPECT_NE(again.err.find("kelvaro-emu: replay: 77 commands as recorded"), std::string::npos)
      << again.err;

  // The kernel switch's CDB, one byte changed (ff -> fe).
  std::string text = ReadFile(trace);
  // The pattern "cdb":"3b04ff is 13 characters long; offset 12 is the second f, so writing e there
  // turns ff into fe.
  const std::size_t at = text.find("\"cdb\":\"3b04ff");
  ASSERT_NE(at, std::string::npos);
  text[at + 12] = 'e';
  const std::string edited = TempPath("edited.trace");
  std::ofstream(edited, std::ios::binary) << text;
  const Result bad = RunEmu(plain + " --console=bytes --replay " + edited);
  // Exit status 5 is what the emulator returns when a replayed command differs from the trace.
  EXPECT_EQ(bad.status, 5);
  EXPECT_NE(bad.err.find("kelvaro-emu: replay: command 9 (line 11) differs in cdb: expected "
                         "3b04fe00000000010000, got 3b04ff00000000010000"),
            std::string::npos)
      << bad.err;
}

}  // namespace
