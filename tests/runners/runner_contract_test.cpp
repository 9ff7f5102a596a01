// Every runner of a real program answers as kelvaro-emu does on the runs a
// test of the program's edges makes: an invalid scenario, an argument the
// program refuses before it opens a drive, and a run that shows one box.
//
//   runner                    scenarios       what shows the one box
//   kelvaro-wine, ASPI DLL    *-win98.json    the box (kelvaro-defined.exe)
//   kelvaro-wine, SG_IO       *-winxp.json    the box (kelvaro-defined.exe)
//   kelvaro-linux             *-linux.json    no boxes: the line on the console
//   kelvaro-dos               *-dos.json      no boxes: the line on the console
//
// Each runner is started as a test outside the project would start it, with
// the scenario and --report, and compared with kelvaro-emu on the same file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

struct Runner {
  const char* name;
  std::string program;  // empty when this build has no such runner
  const char* os;       // the scenarios' suffix
  bool boxes;           // whether the edition shows message boxes
  std::vector<std::string> options;
};

void PrintTo(const Runner& runner, std::ostream* os) {
  *os << runner.name;
}

std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

struct Outcome {
  int exit_code = -1;
  std::string out;
  std::string err;
  Json report;  // null when none was written
};

// Runs `program SCENARIO --report FILE [options]` in a folder of its own.
Outcome RunTool(const std::string& label, const std::string& program, const std::string& scenario,
                const std::vector<std::string>& options = {}) {
  const fs::path dir = fs::path(KELVARO_RUNNER_CONTRACT_WORK) / label;
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string command = Quoted(program) + " " + Quoted(scenario) + " --report " +
                        Quoted((dir / "report.json").string());
  for (const std::string& option : options) command += " " + Quoted(option);
  command += " >" + Quoted((dir / "out").string()) + " 2>" + Quoted((dir / "err").string());
  const int status = std::system(command.c_str());
  Outcome outcome;
  outcome.exit_code = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.out = ReadAll(dir / "out");
  outcome.err = ReadAll(dir / "err");
  if (fs::exists(dir / "report.json")) outcome.report = Json::parse(ReadAll(dir / "report.json"));
  return outcome;
}

std::string Scenario(const std::string& name) {
  return std::string(KELVARO_RUNNER_SCENARIOS) + "/" + name;
}

// The runner's console as kelvaro-emu's program writes it: the Linux
// program names its private device folder where kelvaro-emu's says /dev.
std::string ConsoleOf(const Json& report) {
  const std::string console = report["console"].get<std::string>();
  return Replaced(console, report.value("device_dir", std::string()), "/dev");
}

class RunnerContract : public testing::TestWithParam<Runner> {
 protected:
  void SetUp() override {
    if (GetParam().program.empty()) GTEST_SKIP() << GetParam().name << " is not in this build";
  }
  std::string Label(const std::string& what) const {
    return std::string(GetParam().name) + "-" + what;
  }
  std::string ScenarioFor(const std::string& stem) const {
    return Scenario(stem + "-" + GetParam().os + ".json");
  }
  Outcome RunRunner(const std::string& label, const std::string& scenario) const {
    return RunTool(Label(label), GetParam().program, scenario, GetParam().options);
  }
};

// An invalid scenario is the same error as in kelvaro-emu: exit 2, the same
// line on standard error under the runner's own name, nothing run. So is a
// scenario file that cannot be read.
TEST_P(RunnerContract, InvalidScenarioExitsTwoAsKelvaroEmu) {
  for (const std::string& scenario : {Scenario("invalid.json"), Scenario("no-such-file.json")}) {
    const std::string stem = fs::path(scenario).stem().string();
    const Outcome emu = RunTool(Label(stem + "-emu"), KELVARO_EMU_PATH, scenario);
    const Outcome runner = RunRunner(stem, scenario);
    ASSERT_EQ(emu.exit_code, 2) << emu.err;
    EXPECT_EQ(runner.exit_code, 2) << runner.err;
    const std::string name = fs::path(GetParam().program).filename().string();
    EXPECT_EQ(runner.err, Replaced(emu.err, "kelvaro-emu: ", name + ": "));
    EXPECT_EQ(runner.out, "");
    EXPECT_TRUE(runner.report.is_null()) << runner.report.dump();
  }
}

// A refused argument ends the program before it opens a drive: the runner
// still gives the program's exit code and a full report, with no commands
// and the drive as it was at power-on.
TEST_P(RunnerContract, RefusedArgumentGivesAFullReportWithTheDriveUntouched) {
  const std::string scenario = ScenarioFor("refused-argument");
  const Outcome emu = RunTool(Label("refused-emu"), KELVARO_EMU_PATH, scenario);
  const Outcome runner = RunRunner("refused", scenario);
  ASSERT_FALSE(emu.report.is_null());
  ASSERT_NE(emu.exit_code, 0);
  ASSERT_FALSE(runner.report.is_null()) << runner.err;
  EXPECT_EQ(runner.exit_code, emu.exit_code) << runner.err;
  EXPECT_EQ(runner.report["exit_code"], emu.report["exit_code"]);
  EXPECT_EQ(ConsoleOf(runner.report), emu.report["console"]);
  EXPECT_EQ(runner.report["commands"], Json::array());
  EXPECT_EQ(emu.report["commands"], Json::array());
  EXPECT_EQ(runner.report["boxes"], Json::array());
  EXPECT_EQ(runner.report["drives"], emu.report["drives"]);
  ASSERT_EQ(runner.report["drives"].size(), 1u);
  EXPECT_EQ(runner.report["drives"][0]["revision"], "1.10");
  EXPECT_EQ(runner.report["drives"][0]["mode"], "normal");
}

// A missing kernel part: one box where the edition has boxes (compared with
// kelvaro-emu's), the same lines on the console, the identification sent
// and the drive left on its firmware.
TEST_P(RunnerContract, OneBoxRunMatchesKelvaroEmu) {
  const std::string scenario = ScenarioFor("kernel-part-missing");
  const Outcome emu = RunTool(Label("box-emu"), KELVARO_EMU_PATH, scenario);
  const Outcome runner = RunRunner("box", scenario);
  ASSERT_FALSE(emu.report.is_null());
  ASSERT_FALSE(runner.report.is_null()) << runner.err;
  EXPECT_EQ(runner.exit_code, 1) << runner.err;
  EXPECT_EQ(emu.exit_code, 1);
  EXPECT_EQ(ConsoleOf(runner.report), emu.report["console"]);

  const Json& boxes = emu.report["boxes"];
  ASSERT_EQ(boxes.size(), GetParam().boxes ? 1u : 0u) << boxes.dump();
  ASSERT_EQ(runner.report["boxes"].size(), boxes.size()) << runner.report["boxes"].dump();
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    for (const char* field : {"caption", "style", "flags", "text_hex", "answer"}) {
      EXPECT_EQ(runner.report["boxes"][i][field], boxes[i][field]) << field;
    }
  }
  if (!GetParam().boxes) {
    // What kelvaro.exe says in its box, these editions say in their lines.
    for (const Json* report : {&emu.report, &runner.report}) {
      const std::string said =
          (*report)["console"].get<std::string>() + report->value("stderr", std::string());
      EXPECT_NE(said.find("Failed to load"), std::string::npos) << said;
    }
  }

  const Json& commands = emu.report["commands"];
  ASSERT_FALSE(commands.empty());
  ASSERT_EQ(runner.report["commands"].size(), commands.size());
  for (std::size_t i = 0; i < commands.size(); ++i) {
    for (const char* field : {"at", "transport", "cdb", "dir", "length", "status"}) {
      EXPECT_EQ(runner.report["commands"][i][field], commands[i][field]) << i << " " << field;
    }
  }
  EXPECT_EQ(runner.report["drives"], emu.report["drives"]);
}

std::vector<Runner> Runners() {
  std::string wine;
  std::vector<std::string> prefixes;
#ifdef KELVARO_WINE_RUNNER
  wine = KELVARO_WINE_RUNNER;
  // Prefixes of their own, so that no other Wine test ends their servers.
  prefixes = {"--prefixes", KELVARO_WINE_PREFIXES "/runners"};
#endif
  return {
      Runner{"wine_aspi", wine, "win98", true, prefixes},
      Runner{"wine_sgio", wine, "winxp", true, prefixes},
      Runner{"linux", KELVARO_LINUX_RUNNER, "linux", false, {}},
      Runner{"dos", KELVARO_DOS_RUNNER, "dos", false, {}},
  };
}

INSTANTIATE_TEST_SUITE_P(Each, RunnerContract, testing::ValuesIn(Runners()),
                         [](const testing::TestParamInfo<Runner>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
