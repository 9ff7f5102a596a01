// The computer stays awake while a drive is being changed: a sleeping PC
// would cut the drive off in the middle of its re-flash.
// SetThreadExecutionState is looked up when it is first needed rather than
// imported, so that kelvaro.exe still loads on Windows 95 and NT 4.0, which
// lack it (Windows 98, Me, and 2000 and later have it); there the program
// goes on without it.
#pragma once

namespace kelvaro::win32 {

// From here the system must not sleep (ES_CONTINUOUS | ES_SYSTEM_REQUIRED).
void KeepAwake();
// It may sleep again (ES_CONTINUOUS).
void AllowSleep();

void ResetKeepAwake();

}  // namespace kelvaro::win32
