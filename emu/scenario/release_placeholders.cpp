#include "emu/scenario/release_placeholders.h"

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

std::string MemberPath(const std::string& path, const std::string& name) {
  return path.empty() ? name : path + "." + name;
}

}  // namespace

void ResolveReleasePlaceholders(nlohmann::json& json, const std::string& path) {
  if (json.is_string()) {
    json = Resolved(json.get<std::string>());
  } else if (json.is_array()) {
    for (std::size_t i = 0; i < json.size(); ++i) {
      ResolveReleasePlaceholders(json[i], path + "[" + std::to_string(i) + "]");
    }
  } else if (json.is_object()) {
    nlohmann::json resolved = nlohmann::json::object();
    for (auto& [name, value] : json.items()) {
      const std::string key = Resolved(name);
      if (resolved.contains(key)) {
        throw ScenarioError(MemberPath(path, name),
                            "names \"" + key + "\" as another member of the same object does");
      }
      ResolveReleasePlaceholders(value, MemberPath(path, name));
      resolved[key] = std::move(value);
    }
    json = std::move(resolved);
  }
}

}  // namespace kelvaro::emu
