// The DVD-RW part file from the input, in a whole update by an honest drive:
// the first byte picks the edition (the Win32 edition loads the file whole,
// the DOS edition piece by piece), the rest is the file. Whatever its header
// says, the run ends cleanly, and success means the drive holds the file.
#include <cstddef>
#include <cstdint>

#include "emu/run_scenario.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/whole_run.h"

using namespace kelvaro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::BaseRun* runs = fuzz::BaseRuns();
  fuzz::FuzzInput input(data, size);
  // The DVD-RW runs come first among the base runs.
  fuzz::BaseRun& base = runs[input.Byte() % 3];
  emu::Scenario scenario = base.scenario;
  std::size_t length = 0;
  const std::uint8_t* file = input.Rest(length);
  scenario.files[base.firmware_file] = emu::Bytes(file, file + length);
  fuzz::CheckRun(base, scenario, emu::RunScenario(scenario), false);
  return 0;
}
