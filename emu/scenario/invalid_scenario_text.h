// The one line kelvaro-emu and the runners of the real programs give for a
// scenario that is not valid, so that a test reading any of them sees the
// same words: "PATH: invalid scenario: field "F": why", or for a file that
// could not be read "invalid scenario: why" (the reason names the file).
#pragma once

#include <string>

#include "emu/scenario/scenario_error.h"

namespace kelvaro::emu {

inline std::string InvalidScenarioText(const std::string& source, const ScenarioError& error) {
  if (dynamic_cast<const ScenarioReadError*>(&error) != nullptr) {
    return std::string("invalid scenario: ") + error.what();
  }
  return source + ": invalid scenario: " + error.what();
}

}  // namespace kelvaro::emu
