// What kelvaro-emu says about a run on standard error once it has ended: each
// drive's firmware before and after and whether it was updated, the exit
// status and what it means, the emulated time, where the report went. The
// program's own exit status 0 also covers drives that were declined or
// refused, so the summary is where a user sees what really happened.
#pragma once

#include <string>
#include <vector>

#include "emu/run_record.h"
#include "emu/scenario/scenario.h"

namespace kelvaro::emu {

// Lines without their "kelvaro-emu: " prefix. `report_path` is empty when no
// report was asked for.
std::vector<std::string> RunSummary(const Scenario& scenario, const RunRecord& record,
                                    const std::string& report_path);

// Warnings about the run: answers the program never asked for.
std::vector<std::string> RunWarnings(const Scenario& scenario, const RunRecord& record);

}  // namespace kelvaro::emu
