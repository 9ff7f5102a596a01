// README.md and docs/scenario-format.md show the default release record's
// release in their worked examples. These checks hold them to that record, so
// that a new default record cannot leave the documents behind; in a tree built
// for another record they are skipped.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>

#include "release/release_facts.h"

namespace kelvaro {
namespace {

std::string ReadSource(const std::string& relative) {
  std::ifstream in(std::string(KELVARO_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs of blanks and line ends made one space, so that wrapping a paragraph
// does not matter.
std::string OneLine(const std::string& text) {
  return std::regex_replace(text, std::regex("\\s+"), " ");
}

bool BuiltForTheDefaultRecord() {
  const auto record = nlohmann::json::parse(ReadSource("releases/qrx-b10-1.19.json"));
  const auto& row = record["rows"][0];
  return record["firmware"] == release::kVersion && row["file"] == release::kFile &&
         row["release_date_limit"] == release::kLongDate;
}

TEST(DocsExamples, ShowTheDefaultRecordsRelease) {
  if (!BuiltForTheDefaultRecord()) {
    GTEST_SKIP() << "built for another release record; the documents show the default one";
  }
  const std::string file = release::kFile;
  const std::string version = release::kVersion;
  const std::string date = release::kDate;
  std::string rel_date = release::kLongDate;  // yyyy/mm/dd as 0xYYYYMMDD
  rel_date = "0x" + std::regex_replace(rel_date, std::regex("/"), "");
  struct Shown {
    const char* document;
    std::string text;
  };
  const Shown shown[] = {
      {"docs/scenario-format.md",
       "kelvaro-emu: D: DVD-RW 1.10 05/10/20 -> " + version + " " + date + ": updated"},
      {"docs/scenario-format.md",
       "normal part " + file + " (version " + version + ", dated " + date + ")"},
      {"docs/scenario-format.md", "the drive on " + version + "."},
      {"docs/scenario-format.md", "| `file` | the record's file: `\"" + file + "\"` |"},
      {"docs/scenario-format.md", "| `rel_date` | the record's `release_date_limit`: `" + rel_date},
      {"docs/scenario-format.md", "| `\"" + file + "\"` |"},
      {"docs/scenario-format.md", "| `\"" + version + "\"` |"},
      {"docs/scenario-format.md", "| `\"" + date + "\"` |"},
      {"docs/scenario-format.md", "| `\"" + std::string(release::kLongDate) + "\"` |"},
      {"docs/scenario-format.md", "the release's version (`\"" + version + "\"`"},
      {"docs/scenario-format.md", "the release's date (`\"" + date + "\"`)"},
      {"README.md", "normal part `" + file + "`"},
      {"README.md", "updated from 1.10 to " + version + "."},
      {"README.md", "\"after\":{\"revision\":\"" + version + "\",\"date\":\"" + date + "\"}"},
      {"README.md", "file \"" + file + "\""},
      {"README.md", "would update from \"1.10\" to \"" + version + "\""},
  };
  for (const Shown& s : shown) {
    EXPECT_NE(OneLine(ReadSource(s.document)).find(OneLine(s.text)), std::string::npos)
        << s.document << " no longer shows: " << s.text;
  }

  // Every part file a document names is the release's normal or kernel part.
  const std::regex part_name("R[0-9]{7}\\.[0-9]{3}");
  for (const char* document : {"README.md", "docs/scenario-format.md"}) {
    const std::string text = ReadSource(document);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), part_name);
         it != std::sregex_iterator(); ++it) {
      const std::string name = it->str();
      EXPECT_TRUE(name == file || name == release::kKernelFile) << document << " names " << name;
    }
  }
}

}  // namespace
}  // namespace kelvaro
