// Runs the program on the emulated PC that a scenario describes.
#pragma once

#include "emu/console_listener.h"
#include "emu/drive_set.h"
#include "emu/run_record.h"
#include "emu/scenario/scenario.h"

namespace kelvaro::emu {

// Runs the edition the scenario's operating system selects, from start to
// exit, and returns what the run left behind. A `listener` hears the console
// and the boxes as they happen.
RunRecord RunScenario(const Scenario& scenario, ConsoleListener* listener = nullptr);

// The same, with the drives' models made by `make`. `pass_polls` false runs
// every round of the DOS edition's polling loops (a check that passing over
// them changes nothing).
RunRecord RunScenario(const Scenario& scenario, const DriveFactory& make,
                      ConsoleListener* listener = nullptr, bool pass_polls = true);

}  // namespace kelvaro::emu
