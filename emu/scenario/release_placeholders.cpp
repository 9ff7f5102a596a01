#include "emu/scenario/release_placeholders.h"

#include <cstddef>
#include <vector>

#include "emu/scenario/scenario_error.h"
#include "release/release_facts.h"

namespace kelvaro::emu {

std::string ReleasePlaceholderValue(const std::string& word) {
  if (word == "@releaseFile") return release::kFile;
  if (word == "@releaseKernelFile") return release::kKernelFile;
  if (word == "@releaseVersion") return release::kVersion;
  if (word == "@releaseDate") return release::kDate;
  if (word == "@releaseLongDate") return release::kLongDate;
  return "";
}

namespace {

std::string Resolved(const std::string& text) {
  std::string value = ReleasePlaceholderValue(text);
  return value.empty() ? text : value;
}

// An object or array still to be gone through, and where it sits: the walk
// keeps its own list rather than recursing, as a scenario may nest arrays
// far deeper than a stack would hold.
struct Container {
  nlohmann::json* value;
  std::size_t parent;  // index in the list; the root's is its own
  std::string step;    // "name" for a member, "[i]" for an element
};

std::string PathOf(const std::vector<Container>& list, std::size_t at) {
  std::vector<const std::string*> steps;
  for (; at != 0; at = list[at].parent) steps.push_back(&list[at].step);
  std::string path;
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
    const std::string& step = **it;
    path += path.empty() || step[0] == '[' ? step : "." + step;
  }
  return path;
}

}  // namespace

void ResolveReleasePlaceholders(nlohmann::json& json) {
  std::vector<Container> list = {{&json, 0, ""}};
  for (std::size_t at = 0; at < list.size(); ++at) {
    nlohmann::json& value = *list[at].value;
    if (value.is_object()) {
      nlohmann::json resolved = nlohmann::json::object();
      for (auto& [name, member] : value.items()) {
        const std::string key = Resolved(name);
        if (resolved.contains(key)) {
          const std::string path = PathOf(list, at);
          throw ScenarioError(path.empty() ? name : path + "." + name,
                              "names \"" + key + "\" as another member of the same object does");
        }
        resolved[key] = std::move(member);
      }
      value = std::move(resolved);
    }
    if (!value.is_object() && !value.is_array()) continue;
    const bool array = value.is_array();
    for (auto& [name, member] : value.items()) {
      if (member.is_string()) {
        member = Resolved(member.get<std::string>());
      } else if (member.is_object() || member.is_array()) {
        // items() names an element by its index.
        list.push_back({&member, at, array ? "[" + name + "]" : name});
      }
    }
  }
}

}  // namespace kelvaro::emu
