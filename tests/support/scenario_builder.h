// Scenario JSON for a test, built as a JSON value rather than glued text, so
// that a test says which files, drives and answers it has and the quoting is
// nobody's concern.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "emu/run_record.h"
#include "tests/support/emu_run.h"

namespace kelvaro::test {

using Json = nlohmann::ordered_json;

class ScenarioBuilder {
 public:
  explicit ScenarioBuilder(const std::string& os) { json_["os"] = os; }

  // Any top-level field: "codepage", "aspi", ...
  ScenarioBuilder& Set(const std::string& key, Json value) {
    json_[key] = std::move(value);
    return *this;
  }
  ScenarioBuilder& Answers(const std::vector<int>& answers) { return Set("answers", answers); }
  ScenarioBuilder& File(const std::string& name, Json content) {
    json_["files"][name] = std::move(content);
    return *this;
  }
  ScenarioBuilder& Drive(Json drive) {
    json_["drives"].push_back(std::move(drive));
    return *this;
  }
  ScenarioBuilder& DefinitionRow(Json row) {
    json_["definition"].push_back(std::move(row));
    return *this;
  }

  std::string Text() const { return json_.dump(); }
  emu::RunRecord Run() const { return RunJson(Text()); }

 private:
  Json json_;
};

// Where the first drive of each system is: an IDE position under DOS, an
// ASPI target on Windows 95/98/Me, the first SCSI CD-ROM node on Linux, a
// drive letter on the NT family.
inline std::string FirstDriveAt(const std::string& os) {
  if (os == "dos") return "ide0";
  if (os == "linux") return "/dev/sr0";
  if (os == "win95" || os == "win98" || os == "winme") return "ha0:t0";
  return "D:";
}

// A DVD-RW part file as the emulator makes it, with the given header fields.
inline Json DvdrwPart(Json fields = Json::object()) {
  return Json{{"dvdrw_part", std::move(fields)}};
}

}  // namespace kelvaro::test
