/*
 * Checks a report path before the run and writes the report after it, turning host failures into a
 * reason string or nothing.
 */
#include "apps/kelvaro-emu/report_file.h"

#include <filesystem>

#include "emu/host/whole_file_write.h"

namespace kelvaro::emu {

std::optional<std::string> ReportPathProblem(const std::string& report_path,
                                             const std::string& scenario_path) {
  std::error_code error;
  // The error_code form does not throw. If either path is missing or cannot be compared, it counts
  // as a different file and the writability check follows.
  if (!scenario_path.empty() && std::filesystem::equivalent(report_path, scenario_path, error)) {
    return "it is the scenario file";
  }
  std::string why;
  if (!host::CanWriteFileAt(report_path, why)) return why;
  return std::nullopt;
}

std::optional<std::string> WriteReport(const std::string& report_path, const std::string& text) {
  std::string why;
  if (!host::WriteFileWhole(report_path, text.data(), text.size(), why)) return why;
  return std::nullopt;
}

}  // namespace kelvaro::emu
