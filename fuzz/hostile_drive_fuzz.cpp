// A whole update on each edition (pass-through, ASPI, the IDE ports, SG_IO) of a
// drive whose answers come from the input: the first byte picks the run,
// the second the IDE drive's busy time, the rest the drive's answers.
#include <cstddef>
#include <cstdint>

#include "emu/run_scenario.h"
#include "fuzz/hostile_drive.h"
#include "fuzz/whole_run.h"

using namespace kelvaro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::BaseRun* runs = fuzz::BaseRuns();
  fuzz::FuzzInput input(data, size);
  fuzz::BaseRun& base = runs[input.Byte() % fuzz::kBaseRuns];
  emu::Scenario scenario = base.scenario;
  // From no busy time to about 1.3 ms for each phase of a command on the
  // IDE ports; the top bit sends each data-in phase as one block.
  const std::uint8_t ide = input.Byte();
  scenario.drives.front().ide_busy_us = (ide & 0x7Fu) * 10u;
  scenario.drives.front().ide_ignores_limit = (ide & 0x80) != 0;

  bool forged = false;
  const emu::RunRecord record = emu::RunScenario(
      scenario, [&](const emu::DriveSpec& spec, const std::map<std::string, emu::Bytes>& files) {
        return std::make_unique<fuzz::HostileDrive>(emu::MakeDrive(spec, files), input, forged);
      });
  fuzz::CheckRun(base, scenario, record, forged);
  return 0;
}
