/*
 * Builds a Win32 edition over an emulated Windows for one scenario. It parses the scenario and
 * resets shared state, then makes the drives, the emulated Windows and the edition, in that order,
 * each taking the one before by reference. It then binds the edition as the access layer and keeps
 * the init and enumeration results for the test.
 */
#include "tests/support/win32_world.h"

#include "core/access_layer.h"
#include "core/core_state.h"
#include "core/definition/definition.h"
#include "core/definition/definition_override.h"
#include "emu/scenario/scenario_parser.h"
#include "win32/timing.h"
#include "win32/win32_hooks.h"
#include "win32/win32_state.h"

namespace kelvaro::test {

Win32World::Win32World(const std::string& scenario_json)
    : scenario(emu::ParseScenario(scenario_json, ".")) {
  ResetCoreState();
  win32::ResetTiming();
  win32::ResetWin32State();
  drives = std::make_unique<emu::DriveSet>(scenario, clock, record);
  windows = std::make_unique<emu::EmulatedWindows>(scenario, clock, record, *drives);
  edition = std::make_unique<win32::Win32Edition>(*windows);
  BindAccess(PartsOf(*edition));
  gHooks = &win32::Win32Hooks();
  SetDefinitionOverride(scenario.definition ? &*scenario.definition : nullptr);
  SetDefData();
  init_result = InitCmdApi();
  found = EnumDevice();
}

// The definition override points into this world's own scenario, so it is cleared here, with the
// access binding, before that scenario is destroyed.
Win32World::~Win32World() {
  SetDefinitionOverride(nullptr);
  UnbindAccess();
}

}  // namespace kelvaro::test
