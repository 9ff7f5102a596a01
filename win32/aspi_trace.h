// The command trace of the ASPI transport. A request block's line is written
// once its outcome is known: at once for a waited or polled request, and for
// a posted one when the program learns of its end (AspiChkCmdEnd) or ends it
// (AspiEndPosted). The line then holds the status the program saw, and the
// time from sending to that moment.
#pragma once

#include <cstdint>
#include <optional>

namespace kelvaro::win32 {

// The request now in the block is about to be sent; `limit_ms` is the
// time-out the transport itself applies to it (none: it waits without
// limit, or does not wait).
void AspiTraceSending(std::optional<std::uint32_t> limit_ms);

// The request's outcome is known: its line, with `status` when given (a
// request the program gave up on, or one the manager turned down at once),
// else the status the block shows. Nothing when no request is open.
void AspiTraceEnded(const char* status = nullptr);

}  // namespace kelvaro::win32
