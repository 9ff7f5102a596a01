/*
 * Builds the eight base runs once, on the first call to BaseRuns, and checks any finished run
 * against them. Each base run is parsed from a small release's scenario text and then run once
 * with an honest drive. That run records what the program still holds at exit and must itself pass
 * CheckRun. CheckRun then holds later runs to those counts, to a documented exit status, to under
 * a day of emulated time and, where success is reported and nothing was forged, to the drive
 * holding the image whole. Any failed check goes through Fail, which prints the console and
 * aborts.
 */
#include "fuzz/whole_run.h"

#include <cstdio>
#include <cstdlib>

#include "emu/run_scenario.h"
#include "emu/scenario/scenario_parser.h"
#include "tests/support/small_updates.h"

namespace kelvaro::fuzz {

namespace {

// Emulated time no run of these updates comes near: a day.
constexpr std::uint64_t kLongestRunMs = 24ull * 3600 * 1000;

// The console is printed with the reason, so a crash the fuzzer reports shows what the program
// said before the check failed.
[[noreturn]] void Fail(const BaseRun& base, const std::string& why, const emu::RunRecord& record) {
  std::fprintf(stderr, "\n%s: %s\nconsole:\n%s\n", base.name, why.c_str(), record.console.c_str());
  std::abort();
}

// An update of a small release (test::kSmallDvdrwRelease or
// test::kSmallDvdromRelease) on `system`, of the drive at `at`.
BaseRun Make(const char* name, bool dvdrom, const std::string& system, const std::string& at) {
  const std::string release = dvdrom ? test::kSmallDvdromRelease : test::kSmallDvdrwRelease;
  // For "D:" a DVD-RW drive's entry is just "at": "D:"; a DVD-ROM entry appends the small DVD-ROM
  // drive's fields after a comma.
  const std::string drive =
      R"("at": ")" + at + "\"" + (dvdrom ? std::string(", ") + test::kSmallDvdromDrive : "");
  BaseRun base;
  base.name = name;
  base.scenario =
      emu::ParseScenario("{" + release + ", " + system + R"(, "drives": [{)" + drive + "}]}", ".");
  base.firmware_file = dvdrom ? test::kSmallDvdromFile : test::kSmallDvdrwFile;
  base.dvdrom = dvdrom;
  // The digest is worked out once here, so that HoldsImage need not hash the unchanged file again
  // on every fuzz run.
  base.image_sha256 = test::ImageDigest(dvdrom, base.scenario.files.at(base.firmware_file));
  return base;
}

BaseRun* MakeAll() {
  // The order counts: the first three entries are the DVD-RW runs, which part_file_fuzz picks with
  // a byte modulo 3.
  static BaseRun runs[kBaseRuns] = {
      Make("dvdrw-winxp", false, R"("os": "winxp")", "D:"),
      Make("dvdrw-win98", false, R"("os": "win98", "aspi": {"adapters": ["ESDI_506"]})", "ha0:t0"),
      Make("dvdrw-dos", false, R"("os": "dos")", "ide0"),
      Make("dvdrom-winxp", true, R"("os": "winxp")", "D:"),
      Make("dvdrom-win98", true, R"("os": "win98", "aspi": {"adapters": ["ESDI_506"]})", "ha0:t0"),
      Make("dvdrom-dos", true, R"("os": "dos")", "ide0"),
      Make("dvdrw-linux", false, R"("os": "linux")", "/dev/sr0"),
      Make("dvdrom-linux", true, R"("os": "linux")", "/dev/sr0"),
  };

  for (BaseRun& base : runs) {
    const emu::RunRecord record = emu::RunScenario(base.scenario);
    // The honest run's counts become the ceiling for every later run of this base; CheckRun on
    // this same record therefore passes that check trivially, but not the others.
    base.handles = record.handles_at_exit;
    base.memory_blocks = record.memory_blocks_at_exit;
    base.registry_keys = record.registry_keys_at_exit;
    if (record.exit_code != 0 || !ReportedSuccess(record)) {
      Fail(base, "the honest run does not update the drive", record);
    }
    CheckRun(base, base.scenario, record, false);
  }
  return runs;
}

// Whether the drive now holds the firmware file's image whole.
bool HoldsImage(const BaseRun& base, const emu::Scenario& scenario, const emu::RunRecord& record) {
  const emu::Bytes& file = scenario.files.at(base.firmware_file);
  // Most runs send the base run's file itself, whose digest is known.
  const std::string image = file == base.scenario.files.at(base.firmware_file)
                                ? base.image_sha256
                                : test::ImageDigest(base.dvdrom, file);
  return test::HoldsImage(record, base.dvdrom, image);
}

}  // namespace

BaseRun* BaseRuns() {
  // A function-local static is initialised once, so only the first call pays for the eight honest
  // runs.
  static BaseRun* runs = MakeAll();
  return runs;
}

bool ReportedSuccess(const emu::RunRecord& record) {
  // Success is judged from the console text alone; the exit code is not consulted here.
  return record.console.find("Success to update the firmware.") != std::string::npos;
}

void CheckRun(const BaseRun& base, const emu::Scenario& scenario, const emu::RunRecord& record,
              bool image_may_be_forged) {
  if (record.aborted) Fail(base, "the run could not go on: " + *record.aborted, record);
  const int status = record.exit_code;
  if (!test::DocumentedExitStatus(scenario.os.is_linux, status)) {
    Fail(base, "exit code " + std::to_string(status), record);
  }
  // On Linux, exit status 0 alone demands the image, even when no success line was printed.
  if (scenario.os.is_linux && status == 0 && !image_may_be_forged &&
      !HoldsImage(base, scenario, record)) {
    Fail(base, "exit code 0, but the drive does not hold the image whole", record);
  }
  // virtual_ms is emulated time, so a run that waits out every time-out still counts all of it.
  if (record.virtual_ms > kLongestRunMs) {
    Fail(base, "the run took " + std::to_string(record.virtual_ms) + " ms", record);
  }
  if (ReportedSuccess(record) && !image_may_be_forged && !HoldsImage(base, scenario, record)) {
    Fail(base, "success reported, but the drive does not hold the image whole", record);
  }
  if (scenario.os.dos) {
    // A DOS run must leave the timer divisor at 0, its mode at 0x36 and the interrupt 8 vector
    // restored.
    if (!record.pc || record.pc->timer_divisor != 0 || record.pc->timer_mode != 0x36 ||
        !record.pc->int8_restored) {
      Fail(base, "the timer or its interrupt vector was not restored", record);
    }
  }
  // Holding fewer than the honest run is allowed; only more fails.
  if (record.handles_at_exit > base.handles || record.memory_blocks_at_exit > base.memory_blocks ||
      record.registry_keys_at_exit > base.registry_keys) {
    Fail(base,
         "held at exit: " + std::to_string(record.handles_at_exit) + " handles, " +
             std::to_string(record.memory_blocks_at_exit) + " memory blocks, " +
             std::to_string(record.registry_keys_at_exit) + " registry keys",
         record);
  }
}

}  // namespace kelvaro::fuzz
