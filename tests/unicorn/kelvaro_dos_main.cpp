// kelvaro-dos: runs the real KELVARO.COM on a CPU emulator, on the PC a
// kelvaro-emu scenario describes, and writes the run's report in
// kelvaro-emu's form. Same command line and exit status as kelvaro-emu; 3
// also when the scenario cannot be run this way.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "emu/report/console_view.h"
#include "emu/report/report_json.h"
#include "emu/scenario/invalid_scenario_text.h"
#include "emu/scenario/scenario_error.h"
#include "emu/scenario/scenario_parser.h"
#include "tests/unicorn/com_run.h"

namespace {

// Exit status 2 is for a command line or scenario that cannot be taken. Status 3 is for a run that
// cannot be set up, or that stopped before the program ended.
constexpr int kExitInvalid = 2;
constexpr int kExitCannotRun = 3;

const char kUsage[] =
    "usage: kelvaro-dos SCENARIO.json [--report REPORT.json]\n"
    "\n"
    "Runs the real KELVARO.COM on a CPU emulator whose ports reach kelvaro-emu's\n"
    "emulated IDE drives, timer and interrupt controller, and whose DOS calls reach\n"
    "the scenario's files. The program's console is on standard output (with the\n"
    "CR of its text-mode output taken out again, as kelvaro-emu records it).\n"
    "KELVARO_COM, KELDEF_COM and KELCHECK_COM name other builds of the programs.\n";

// Prints the reason on standard error and hands the status back, so each caller can write `return
// Fail(...)`. With status 0 it only warns, as the report step does.
int Fail(int status, const std::string& why) {
  std::fprintf(stderr, "kelvaro-dos: %s\n", why.c_str());
  return status;
}

// An unset variable and an empty one both fall back to the built-in path, so `KELVARO_COM=` still
// runs the default build.
std::string Env(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : fallback;
}

}  // namespace

int main(int argc, char** argv) {
  std::string scenario_path;
  std::string report_path;
  // Options are taken in order, so an error found before a later --help ends the run first: `a b
  // --help` stops at b with status 2.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--report") {
      if (i + 1 >= argc) return Fail(kExitInvalid, "--report needs a file name");
      report_path = argv[++i];
    } else if (!arg.empty() && arg[0] == '-') {
      return Fail(kExitInvalid, "unknown option " + arg + " (see --help)");
    } else if (scenario_path.empty()) {
      scenario_path = arg;
    } else {
      return Fail(kExitInvalid, "only one scenario can be run at a time");
    }
  }
  if (scenario_path.empty()) return Fail(kExitInvalid, "a scenario is needed (see --help)");

  kelvaro::emu::Scenario scenario;
  try {
    // Only ScenarioError is turned into status 2 with its readable text; any other exception
    // leaves main.
    scenario = kelvaro::emu::LoadScenarioFile(scenario_path);
  } catch (const kelvaro::emu::ScenarioError& e) {
    return Fail(kExitInvalid, kelvaro::emu::InvalidScenarioText(scenario_path, e));
  }
  const kelvaro::unicorn::ComPrograms programs{Env("KELVARO_COM", KELVARO_COM_PATH),
                                               Env("KELDEF_COM", KELDEF_COM_PATH),
                                               Env("KELCHECK_COM", KELCHECK_COM_PATH)};
  kelvaro::emu::RunRecord record;
  try {
    // A SetUpError means this scenario cannot be run on the CPU emulator, which gives status 3.
    // Errors met during the run come back in record.aborted instead.
    record = kelvaro::unicorn::RunCom(scenario, programs);
  } catch (const kelvaro::unicorn::SetUpError& e) {
    return Fail(kExitCannotRun, e.what());
  }

  // The console is written before the report and before the abort check, so an aborted run still
  // shows what the program printed.
  const std::string view = kelvaro::emu::ConsoleView(record);
  std::fwrite(view.data(), 1, view.size(), stdout);
  std::fflush(stdout);
  if (!report_path.empty()) {
    std::ofstream out(report_path, std::ios::binary);
    out << kelvaro::emu::ReportJson(record);
    // A report that cannot be written only prints a warning; the return value is dropped and the
    // exit status is left as it is.
    if (!out) Fail(0, "cannot write the report to " + report_path);
  }
  // An aborted run gives status 3 whatever exit code the record holds.
  if (record.aborted) return Fail(kExitCannotRun, "the run stopped: " + *record.aborted);
  return record.exit_code;
}
