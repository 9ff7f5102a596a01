// Whole runs of the program on the emulated PC for the fuzz targets: the
// scenarios they start from, and the checks every run must pass.
#pragma once

#include <cstddef>
#include <string>

#include "emu/drive_set.h"
#include "emu/run_record.h"
#include "emu/scenario/scenario.h"

namespace kelvaro::fuzz {

// An update of one drive that succeeds when every answer is honest: a DVD-RW
// or DVD-ROM drive, on Windows XP (pass-through), Windows 98 (ASPI), DOS (the
// IDE ports) or Linux (SG_IO).
struct BaseRun {
  const char* name;
  emu::Scenario scenario;
  std::string firmware_file;  // the file the update sends
  bool dvdrom = false;
  // The SHA-256 of the image the firmware file holds, as the drive reports
  // its firmware once the file is in it whole.
  std::string image_sha256;
  // What the honest run still held at exit: what the program keeps.
  std::size_t handles = 0;
  std::size_t memory_blocks = 0;
  std::size_t registry_keys = 0;
};

inline constexpr std::size_t kBaseRuns = 8;

// The base runs, parsed and checked once (an honest run must succeed).
BaseRun* BaseRuns();

// The checks of a finished run; a failed check prints why and aborts, which
// the fuzzer reports as a crash. `image_may_be_forged`: the drive forged
// answers after the re-flash, or reported good a piece it dropped, so a
// success proves nothing.
void CheckRun(const BaseRun& base, const emu::Scenario& scenario, const emu::RunRecord& record,
              bool image_may_be_forged);

// Whether the run said "Success to update the firmware.".
bool ReportedSuccess(const emu::RunRecord& record);

}  // namespace kelvaro::fuzz
