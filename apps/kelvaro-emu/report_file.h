// Where kelvaro-emu writes its report: checked before the run, so that a
// report that cannot be written costs no run, and written whole or not at all.
#pragma once

#include <optional>
#include <string>

namespace kelvaro::emu {

// Why the report cannot go to `report_path`, or nothing when it can. A report
// must not take the place of the scenario it describes.
std::optional<std::string> ReportPathProblem(const std::string& report_path,
                                             const std::string& scenario_path);

// Writes `text` as the report; why it could not, or nothing.
std::optional<std::string> WriteReport(const std::string& report_path, const std::string& text);

}  // namespace kelvaro::emu
