// Command results as GoogleTest prints them in a failure, in the words of the
// command trace.
#pragma once

#include <ostream>

#include "core/command/command_result.h"
#include "core/trace/command_trace.h"

namespace kelvaro {

inline void PrintTo(CmdResult result, std::ostream* out) {
  *out << TraceStatusOf(result);
}

inline void PrintTo(CmdStatus status, std::ostream* out) {
  *out << TraceStatusOf(ResultOf(status)) << (EndsRun(status) ? ", ends the run" : "");
}

inline void PrintTo(PostedState state, std::ostream* out) {
  *out << (state == PostedState::kRunning ? "running"
           : state == PostedState::kEnded ? "ended"
                                          : "failed");
}

}  // namespace kelvaro
