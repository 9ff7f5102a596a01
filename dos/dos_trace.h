// The DOS edition's command trace (/T FILE): the same JSON lines as the
// other editions write, one per packet command, then the program's outcome.
// The program has no heap and no C library: each line is put together in a
// small buffer of its own and written through DOS as it fills. A trace that
// cannot be written is said once on the console and the run goes on.
#pragma once

#include <cstdint>

#include "dos/dos_options.h"

namespace kelvaro {
struct TagCmdIrp;
}

namespace kelvaro::dos {

// The outcome of a packet command as the trace names it.
inline constexpr char kTraceGood[] = "good";
inline constexpr char kTraceCheckCondition[] = "check-condition";  // the drive set ERR
inline constexpr char kTraceTimeout[] = "timeout";
inline constexpr char kTraceNotSent[] = "not-sent";  // no drive took the packet

// Starts the trace the options ask for, if any.
void OpenDosTrace(const DosOptions& options);
bool DosTraceActive();
// One command: the 12-byte packet of `irp`, its data direction `dir`, its
// status (one of the names above), and `ticks` of the fast timer from the start of the command to
// its end. The time-out is the request's.
void DosTraceCommand(const TagCmdIrp& irp, int dir, const char* status, std::uint32_t ticks);
// The last line, and the end of the trace.
void DosTraceOutcome(int exit_code);

}  // namespace kelvaro::dos
