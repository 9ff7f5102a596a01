// Command results as GoogleTest prints them in a failure.
#pragma once

#include <ostream>

#include "core/command/command_result.h"

namespace kelvaro {

inline const char* NameOf(CmdResult result) {
  switch (result) {
    case CmdResult::kGood:
      return "good";
    case CmdResult::kCheckCondition:
      return "check condition";
    case CmdResult::kTimeout:
      return "time-out";
    case CmdResult::kTransportFailure:
      break;
  }
  return "transport failure";
}

inline void PrintTo(CmdResult result, std::ostream* out) {
  *out << NameOf(result);
}

inline void PrintTo(CmdStatus status, std::ostream* out) {
  *out << NameOf(ResultOf(status)) << (EndsRun(status) ? ", ends the run" : "");
}

inline void PrintTo(PostedState state, std::ostream* out) {
  *out << (state == PostedState::kRunning ? "running"
           : state == PostedState::kEnded ? "ended"
                                          : "failed");
}

}  // namespace kelvaro
