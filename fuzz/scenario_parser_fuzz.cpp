// Scenario text from the input: it is read, or refused with a ScenarioError,
// and nothing else happens. Files named by "path" are looked for in a folder
// that does not exist.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "emu/scenario/scenario_error.h"
#include "emu/scenario/scenario_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    kelvaro::emu::ParseScenario(text, "/nonexistent-kelvaro-fuzz");
  } catch (const kelvaro::emu::ScenarioError&) {
  }
  return 0;
}
