// Words a scenario may write in place of the release's file name, version and
// date, so that one scenario runs the same against any release the programs
// were built for.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace kelvaro::emu {

// What `word` stands for: "@releaseFile" the release's (first row's) file
// name, "@releaseKernelFile" the kernel part's file were that row to send
// one, "@releaseVersion" its firmware version "d.dd", "@releaseDate" its
// date "yy/mm/dd" as a part and a drive give it, "@releaseLongDate"
// "yyyy/mm/dd"; empty for any other word.
std::string ReleasePlaceholderValue(const std::string& word);

// Replaces every member name and string value within `json` that is exactly one of
// the words above by what it stands for (other texts, "@releaseFiles" or a
// word inside a longer text among them, stay as they are). A key that then
// equals another key of the same object throws ScenarioError naming it.
void ResolveReleasePlaceholders(nlohmann::json& json);

}  // namespace kelvaro::emu
