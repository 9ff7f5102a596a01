// kelvaro-linux: runs the real Linux program (`kelvaro`) on the PC a
// kelvaro-emu scenario with "os": "linux" describes, with its drives behind
// SG_IO in a private device folder (libkelvaro-sgio-linux.so), and writes
// the run's report in kelvaro-emu's form.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/linux/runner/linux_runner.h"

namespace {

// Printed to standard output for --help and to standard error when no scenario is given.
const char kUsage[] =
    "usage: kelvaro-linux SCENARIO.json [--report REPORT.json] [--keep DIR]\n"
    "\n"
    "Runs the real kelvaro binary on the Linux PC the scenario describes (see\n"
    "docs/scenario-format.md): its files in the current directory, its drives\n"
    "at /dev/srN as files of a private device folder that the preloaded\n"
    "libkelvaro-sgio-linux.so answers SG_IO on, its mount table, rights, locale\n"
    "and terminal, its answers typed on standard input. Time is emulated.\n"
    "\n"
    "  --report REPORT.json   write the run's report in kelvaro-emu's form; the\n"
    "                         fields the runner cannot give are in `not_given`\n"
    "  --keep DIR             make the run's folder under DIR and keep it\n"
    "                         (default: a temporary folder, removed afterwards)\n"
    "\n"
    "The program's console bytes appear on standard output. Exit status: the\n"
    "program's exit code; 2 for a wrong command line or an invalid scenario, as\n"
    "kelvaro-emu gives; 3 when the scenario asks for what this runner cannot set\n"
    "up, or the run could not be made (one line on standard error says why).\n";

// TMPDIR counts only when it is absolute; an unset, empty or relative value gives /tmp.
std::string TemporaryRoot() {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp != nullptr && *tmp == '/' ? tmp : "/tmp");
}

}  // namespace

int main(int argc, char** argv) {
  std::string scenario;
  std::string report_path;
  std::string keep;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // An option takes the next argument only when one follows and it is not empty, so a trailing
    // "--report" falls to the error below. A repeated option keeps its last value.
    if ((arg == "--report" || arg == "--keep") && i + 1 < argc && argv[i + 1][0] != '\0') {
      (arg == "--report" ? report_path : keep) = argv[++i];
    } else if (scenario.empty() && !arg.empty() && arg[0] != '-') {
      // Only the first argument not starting with '-' is the scenario; a second one is refused.
      scenario = arg;
    } else {
      std::fprintf(stderr, "kelvaro-linux: unexpected argument %s (see --help)\n", arg.c_str());
      return 2;
    }
  }
  if (scenario.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  kelvaro::linux_run::LinuxTools tools;
  tools.program = KELVARO_LINUX_PROGRAM;
  tools.defined_program = KELVARO_LINUX_DEFINED_PROGRAM;
  tools.checking_program = KELVARO_LINUX_CHECKING_PROGRAM;
  tools.sgio_library = KELVARO_SGIO_LINUX_LIBRARY;
  // --keep puts runs directly under DIR. Otherwise they share kelvaro-linux-runs under the
  // temporary root.
  const std::string root = keep.empty() ? TemporaryRoot() + "/kelvaro-linux-runs" : keep;
  try {
    const kelvaro::linux_run::LinuxRun run =
        kelvaro::linux_run::RunLinuxProgram(tools, scenario, root);
    if (keep.empty()) {
      std::error_code ignored;
      // The device folder's parent is this run's run-XXXXXX folder, so only it is removed and the
      // shared root stays. A thrown error skips this, leaving the folder in place.
      std::filesystem::remove_all(std::filesystem::path(run.device_dir).parent_path(), ignored);
    }
    std::fwrite(run.console.data(), 1, run.console.size(), stdout);
    if (!report_path.empty()) {
      std::ofstream out(report_path, std::ios::binary);
      out << run.report.dump(2) << "\n";
      // The console has already been written, yet a failed report write still gives status 3.
      if (!out) {
        std::fprintf(stderr, "kelvaro-linux: cannot write %s\n", report_path.c_str());
        return 3;
      }
    }
    return run.report["exit_code"].get<int>();
  } catch (const kelvaro::linux_run::InvalidScenario& e) {
    // InvalidScenario derives from LinuxRunError, so its handler must come first or it would give
    // 3 instead of 2.
    std::fprintf(stderr, "kelvaro-linux: %s\n", e.what());
    return 2;
  } catch (const kelvaro::linux_run::LinuxRunError& e) {
    std::fprintf(stderr, "kelvaro-linux: %s\n", e.what());
    return 3;
  }
}
