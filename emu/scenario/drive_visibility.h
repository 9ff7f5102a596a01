// Which drives of a scenario the chosen system can reach at all: a drive at a
// place the program never looks is a slip of the scenario's author, and the
// program's own "not found" does not say so.
#pragma once

#include <string>
#include <vector>

#include "emu/scenario/scenario.h"

namespace kelvaro::emu {

// One line for each drive the program cannot see on this system, saying why.
std::vector<std::string> UnseenDriveWarnings(const Scenario& scenario);

}  // namespace kelvaro::emu
