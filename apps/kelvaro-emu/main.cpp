// kelvaro-emu: runs Kelvaro on an emulated PC described by a scenario file,
// or on the built-in demo when no scenario is given.
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "apps/kelvaro-emu/console_stream.h"
#include "apps/kelvaro-emu/report_file.h"
#include "apps/kelvaro-emu/run_summary.h"
#include "core/version.h"
#include "emu/demo_scenario.h"
#include "emu/host/whole_file_write.h"
#include "emu/replay/command_trace_file.h"
#include "emu/replay/replay_state.h"
#include "emu/report/report_json.h"
#include "emu/report/text_decoding.h"
#include "emu/run_scenario.h"
#include "emu/scenario/drive_visibility.h"
#include "emu/scenario/scenario_error.h"
#include "emu/scenario/scenario_parser.h"
#include "release/release_facts.h"

namespace {

// Statuses kelvaro-emu returns for failures of its own; otherwise main returns the emulated
// program's exit code.
constexpr int kExitInvalid = 2;
constexpr int kExitAborted = 3;
constexpr int kExitNoReport = 4;
constexpr int kExitReplayDiffers = 5;

// A printf format: %s is the release's version.
const char kUsage[] =
    "usage: kelvaro-emu [SCENARIO.json | -] [--report REPORT.json] [--console=MODE] [--quiet]\n"
    "                   [--replay TRACE] [--write-files DIR]\n"
    "\n"
    "Runs Kelvaro on an emulated PC: an operating system, QUORLEN drives, firmware\n"
    "files in the emulated PC's current directory and a person who answers the\n"
    "message boxes. Without a scenario it runs the built-in demo: the update of a\n"
    "DVD-RW QRX-B10 from 1.10 to %s on Windows XP.\n"
    "\n"
    "  SCENARIO.json          the emulated PC (see docs/scenario-format.md);\n"
    "                         - reads it from standard input\n"
    "  --report REPORT.json   also write the run's report: console bytes, boxes,\n"
    "  --report=REPORT.json   drive commands and the drives' final firmware\n"
    "  --console=MODE         how standard output shows the program's console:\n"
    "                         bytes (unchanged; code page 932 on a Japanese system),\n"
    "                         utf8 (decoded for a UTF-8 terminal), or auto (utf8\n"
    "                         when standard output is a UTF-8 terminal; the default).\n"
    "                         The report always keeps the bytes.\n"
    "  --quiet                no summary and no warnings on standard error\n"
    "  --replay TRACE         the drives answer exactly as the command trace TRACE\n"
    "                         (kelvaro --trace FILE) recorded, in order; the first\n"
    "                         command the program sends differently is named on\n"
    "                         standard error\n"
    "  --write-files DIR      run nothing: write the scenario's files (as its\n"
    "                         \"files\" makes them) into the folder DIR, which must\n"
    "                         exist; e.g. the default images, to build a program\n"
    "                         that checks them (-DKELVARO_RELEASE_FILES=DIR)\n"
    "  --version              the version, which is the emulated program's\n"
    "  --help                 this text\n"
    "\n"
    "The program's console appears on standard output as the run goes, with each\n"
    "message box drawn where it opened. On standard error kelvaro-emu warns about\n"
    "slips in the scenario (a drive the system cannot see, answers never used, a\n"
    "key given twice) and ends with a summary: each drive's firmware before and\n"
    "after, the exit status, the emulated time and the report file.\n"
    "\n"
    "Exit status: the program's exit code (0 or 1; 0 also when drives were\n"
    "declined or refused: the summary tells); 2 when the scenario is invalid (one\n"
    "line on standard error names the file and field); 3 when the run could not\n"
    "go on (the program waited for something that never comes); 4 when the report\n"
    "cannot be written (one line on standard error says why; no report file is\n"
    "left then, not even part of one); 5 when a replay differs from its trace.\n"
    "\n"
    "Limits: a scenario file of at most 16 MiB; each file of the emulated PC at\n"
    "most 64 MiB, read or made, and all of them with the DVD-ROM drives' ROMs at\n"
    "most 256 MiB.\n";

// Prints one prefixed line on standard error and returns `status`, so callers can write return
// Fail(...).
int Fail(const std::string& why, int status = kExitInvalid) {
  std::fprintf(stderr, "kelvaro-emu: %s\n", why.c_str());
  return status;
}

void Say(const std::string& line) {
  std::fprintf(stderr, "kelvaro-emu: %s\n", line.c_str());
}

// Every report failure, whether before or after the run, names the path and ends with status 4.
int ReportFailure(const std::string& report_path, const std::string& why) {
  return Fail("cannot write the report to " + report_path + ": " + why, kExitNoReport);
}

struct Options {
  std::string scenario_path;  // empty: the demo; "-": standard input
  std::string report_path;
  std::string console = "auto";
  bool quiet = false;
  std::string replay_path;
  std::string files_dir;
};

// Writes the scenario's files into `dir`; the exit status.
int WriteFiles(const kelvaro::emu::Scenario& scenario, const std::string& dir) {
  // Stops at the first file that cannot be written, leaving the ones already written in place; the
  // status is 4, as for a report failure.
  for (const auto& [name, content] : scenario.files) {
    std::string why;
    const std::string path = dir + "/" + name;
    if (!kelvaro::host::WriteFileWhole(path, content.data(), content.size(), why)) {
      return Fail("cannot write " + path + ": " + why, kExitNoReport);
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  bool have_scenario = false;
  // Options and the scenario may come in any order; --help and --version end the parse at once, so
  // later arguments are never checked.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::printf(kUsage, kelvaro::release::kVersion);
      return 0;
    }
    if (arg == "--version") {
      std::printf("kelvaro-emu %s (runs Kelvaro Ver%s)\n", kelvaro::kVersionText,
                  kelvaro::kVersionText);
      return 0;
    }
    if (arg == "--report") {
      if (i + 1 >= argc) return Fail("--report needs a file name");
      o.report_path = argv[++i];
    } else if (arg.rfind("--report=", 0) == 0) {
      // Nine is the length of "--report="; an empty value after it is refused like a missing one.
      o.report_path = arg.substr(9);
      if (o.report_path.empty()) return Fail("--report needs a file name");
    } else if (arg.rfind("--console=", 0) == 0) {
      // Ten is the length of "--console="; a bare "--console" without a value falls through to the
      // unknown-option branch.
      o.console = arg.substr(10);
      if (o.console != "auto" && o.console != "bytes" && o.console != "utf8") {
        return Fail("--console takes auto, bytes or utf8, not \"" + o.console + "\"");
      }
    } else if (arg == "--replay") {
      if (i + 1 >= argc) return Fail("--replay needs a trace file");
      o.replay_path = argv[++i];
    } else if (arg == "--write-files") {
      if (i + 1 >= argc) return Fail("--write-files needs a folder");
      o.files_dir = argv[++i];
    } else if (arg == "--quiet") {
      o.quiet = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Fail("unknown option " + arg + " (see --help)");
    } else if (!have_scenario) {
      // A lone "-" is not taken as an option, since the branch above needs more than one
      // character, so it lands here and names standard input.
      o.scenario_path = arg;
      have_scenario = true;
    } else {
      // A second non-option argument is refused rather than replacing the first.
      return Fail("only one scenario can be run at a time");
    }
  }
  const bool from_stdin = o.scenario_path == "-";

  // Checked before the scenario is read or run, so an unwritable report path costs no run. With
  // the demo or standard input the scenario path passed is empty, which skips the same-file check.
  if (!o.report_path.empty()) {
    if (auto why = kelvaro::emu::ReportPathProblem(o.report_path,
                                                   from_stdin ? std::string() : o.scenario_path)) {
      return ReportFailure(o.report_path, *why);
    }
  }

  kelvaro::emu::Scenario scenario;
  const std::string source = !have_scenario ? "the built-in demo"
                             : from_stdin   ? "standard input"
                                            : o.scenario_path;
  try {
    // The demo is parsed from the built-in JSON with "." as the second argument; a file or
    // standard input goes through its own loader.
    scenario = !have_scenario ? kelvaro::emu::ParseScenario(kelvaro::emu::kDemoScenarioJson, ".")
               : from_stdin   ? kelvaro::emu::LoadScenarioStdin()
                              : kelvaro::emu::LoadScenarioFile(o.scenario_path);
  } catch (const kelvaro::emu::ScenarioReadError& e) {
    // A read error's message is printed without the source prefix, while other scenario errors get
    // it; both end with status 2.
    return Fail(std::string("invalid scenario: ") + e.what());
  } catch (const kelvaro::emu::ScenarioError& e) {
    return Fail(source + ": invalid scenario: " + e.what());
  }

  // With --write-files nothing runs and no warnings are printed, though a given --report path has
  // already been checked above.
  if (!o.files_dir.empty()) return WriteFiles(scenario, o.files_dir);

  if (!o.quiet) {
    // A copy, so the drive-visibility warnings can be added without changing the scenario.
    std::vector<std::string> warnings = scenario.warnings;
    for (auto& w : kelvaro::emu::UnseenDriveWarnings(scenario)) warnings.push_back(std::move(w));
    for (const auto& w : warnings) Say(source + ": warning: " + w);
    // Flushed so the warnings reach the terminal before any console output the run writes to
    // standard output.
    std::fflush(stderr);
  }

  // Anything other than utf8 or bytes means auto here, since the parse refused every other value.
  const kelvaro::emu::ConsoleEncoding encoding =
      o.console == "utf8"    ? kelvaro::emu::ConsoleEncoding::kUtf8
      : o.console == "bytes" ? kelvaro::emu::ConsoleEncoding::kBytes
                             : kelvaro::emu::AutomaticConsoleEncoding();
  std::unique_ptr<kelvaro::emu::ReplayState> replay;
  if (!o.replay_path.empty()) {
    try {
      // An unreadable trace ends with status 2 before anything runs.
      replay = std::make_unique<kelvaro::emu::ReplayState>(
          kelvaro::emu::ReadCommandTrace(o.replay_path));
    } catch (const std::runtime_error& e) {
      return Fail("--replay " + o.replay_path + ": " + e.what());
    }
  }

  // The Linux edition writes UTF-8 itself.
  kelvaro::emu::ConsoleStream stream(
      stdout, encoding, scenario.os.is_linux ? kelvaro::emu::kUtf8CodePage : scenario.codepage);
  // The stream gets the console, standard error and boxes live during the run; the record gathers
  // what the report and summary need afterwards.
  const kelvaro::emu::RunRecord record =
      replay ? kelvaro::emu::RunScenario(scenario, replay->Factory(), &stream)
             : kelvaro::emu::RunScenario(scenario, &stream);
  // Writes a code page 932 lead byte still held if the program's last console write ended with
  // one.
  stream.Finish();

  if (!o.report_path.empty()) {
    // The report is written before the replay checks, so a replay that differs still leaves its
    // report.
    if (auto why = kelvaro::emu::WriteReport(o.report_path, kelvaro::emu::ReportJson(record))) {
      return ReportFailure(o.report_path, *why);
    }
  }
  // The first replay mismatch ends the run with status 5; the checks after it are not reported.
  if (replay) {
    const auto& trace = replay->trace();
    if (const auto& d = replay->difference()) {
      // The index can lie past the recorded commands when the program sent more than the trace
      // holds; then no trace line is named.
      const std::string line = d->index < trace.commands.size()
                                   ? " (line " + std::to_string(trace.commands[d->index].line) + ")"
                                   : "";
      return Fail("replay: command " + std::to_string(d->index) + line + " differs in " + d->field +
                      ": expected " + d->expected + ", got " + d->got,
                  kExitReplayDiffers);
    }
    // Every command sent matched, but recorded ones remain unsent.
    if (replay->left_over() != 0) {
      return Fail("replay: the run ended with " + std::to_string(replay->left_over()) +
                      " recorded commands not sent",
                  kExitReplayDiffers);
    }
    // Compared only when the trace recorded an exit code.
    if (trace.exit_code && *trace.exit_code != record.exit_code) {
      return Fail("replay: the program exited with " + std::to_string(record.exit_code) +
                      ", the trace with " + std::to_string(*trace.exit_code),
                  kExitReplayDiffers);
    }
    // Reached only when all three replay checks pass.
    if (!o.quiet) Say("replay: " + std::to_string(trace.commands.size()) + " commands as recorded");
  }
  // A Linux program ended by a signal it did not hold exits as a shell
  // reports it (128 + the signal); any other run that could not go on, 3.
  if (record.aborted) {
    // Exit codes of 128 or more pass through; for example, 130 stays 130 and means signal 2. A
    // stopped run below 128 returns 3, and the summary and warnings are skipped.
    return Fail("the run stopped: " + *record.aborted,
                record.exit_code >= 128 ? record.exit_code : kExitAborted);
  }
  if (!o.quiet) {
    // Warnings come before the summary lines; --quiet drops both, but not the Fail lines above.
    for (const auto& w : kelvaro::emu::RunWarnings(scenario, record)) Say("warning: " + w);
    for (const auto& line : kelvaro::emu::RunSummary(scenario, record, o.report_path)) Say(line);
  }
  // The emulated program's exit code becomes kelvaro-emu's.
  return record.exit_code;
}
