// A replay in progress: the recorded commands, which one comes next, and the
// first command the program sent differently from the trace.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "emu/drive_set.h"
#include "emu/drives/drive_model.h"
#include "emu/replay/command_trace_file.h"

namespace kelvaro::emu {

struct ReplayDifference {
  std::size_t index = 0;  // position of the command in the trace
  std::string field;
  std::string expected;
  std::string got;
};

class ReplayState {
 public:
  explicit ReplayState(CommandTraceFile trace);

  // A drive at `at` that answers as the trace recorded, over the scenario's
  // own model of it (for long data recorded only by its SHA-256).
  std::unique_ptr<DriveModel> Wrap(std::string at, std::unique_ptr<DriveModel> model);
  // The scenario's drives, each wrapped so.
  DriveFactory Factory();

  const std::optional<ReplayDifference>& difference() const { return difference_; }
  // Recorded commands that the run did not send.
  std::size_t left_over() const;
  const CommandTraceFile& trace() const { return trace_; }

 private:
  friend class ReplayDrive;
  // The next recorded command that reached a drive; the kernel's refusals
  // and the commands no drive took ("not-sent") never did.
  const TraceEntry* Next();
  void Differ(std::size_t index, std::string field, std::string expected, std::string got);

  CommandTraceFile trace_;
  std::size_t next_ = 0;
  std::optional<ReplayDifference> difference_;
};

}  // namespace kelvaro::emu
