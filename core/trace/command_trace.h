// The command trace (--trace FILE): one JSON line per command a drive was
// sent, then one with the program's outcome, so that a run can be read after
// the fact and replayed on emulated drives. Tracing only reads what the
// transports already have: what a drive receives is the same with and
// without it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "core/command/command_result.h"

namespace kelvaro {

// How every trace begins. A trace goes only where no file is, or over an
// empty file or an earlier trace: never over a firmware part or anything
// else a mistyped name could point at.
inline constexpr char kTraceMark[] = "{\"kelvaro_trace\":1";

// Data of at most this many bytes is written out as hex; longer data as its
// SHA-256.
inline constexpr std::uint32_t kTraceDataLimit = 256;

struct TracedCommand {
  std::string at;  // where the drive is: "D:", "ha0:t1", "/dev/sr0"
  const std::uint8_t* cdb = nullptr;
  int cdb_length = 0;
  int dir = 0;  // kXferNone, kXferIn, kXferOut
  const void* data = nullptr;
  std::uint32_t length = 0;
  std::optional<std::uint32_t> timeout_ms;  // none: the transport waits without limit
  // "good", "check-condition", "timeout", "aborted" (given up by the
  // program), "refused" (by the kernel), "not-sent" (no drive took it),
  // "failed"
  const char* status = "good";
  const std::uint8_t* sense = nullptr;  // fixed-format sense of a check condition
  int sense_length = 0;
  std::optional<std::uint32_t> duration_ms;
};

// The trace's word for a result: "good", "check-condition", "timeout",
// "failed".
const char* TraceStatusOf(CmdResult result);

// Starts the trace of this run in `path` for `edition` ("win32", "linux"; the
// DOS program has a writer of its own, dos/dos_trace.h).
// A trace that cannot be written is said once on the console and the run
// goes on without it.
void OpenTrace(const std::string& path, const char* edition);
// The same on a file the edition has opened and checked itself (`path`
// names it in messages); the trace owns and closes it.
void OpenTraceOn(std::FILE* file, const std::string& path, const char* edition);
bool TraceActive();
void TraceCommand(const TracedCommand& command);
// The last line, and the end of the trace.
void TraceOutcome(int exit_code);

}  // namespace kelvaro
