// Runs the program on the emulated PC that a scenario describes.
#pragma once

#include "emu/replay/replay_state.h"
#include "emu/run_record.h"
#include "emu/scenario/scenario.h"

namespace kelvaro::emu {

// Runs the edition the scenario's operating system selects, from start to
// exit, and returns what the run left behind.
// With `replay`, the drives answer as its trace recorded.
RunRecord RunScenario(const Scenario& scenario, ReplayState* replay = nullptr);

}  // namespace kelvaro::emu
