// --drive: the one drive a run updates or lists. The enumeration probes that
// place alone; a place where no drive answers ends the run with exit status
// 2 before any drive is checked or changed.
#pragma once

namespace kelvaro::win32 {

// Whether the enumeration probes `place` ("E:", "ha0:t1") in this run.
bool ProbesPlace(const char* place);

// After the enumeration: true when --drive names a place where no drive
// answered (said in one line naming it).
bool EndIfChosenDriveMissing();

}  // namespace kelvaro::win32
