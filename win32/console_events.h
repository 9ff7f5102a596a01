// Ctrl-C and Ctrl-Break while a drive is being changed. From the first
// command that changes a drive until its update has ended, a console control
// handler holds them: the first one is said once, the update goes on, and
// the run ends after that drive. Outside that window no handler is there and
// Windows ends the program as usual. Closing the console window, logging off
// and shutting down cannot be held: Windows ends the program once the
// handlers have returned, so the handler leaves them alone.
#pragma once

namespace kelvaro::win32 {

// The C run-time's signals for the events, SIGINT and SIGBREAK: the run an
// event stopped exits with 128 + its signal, as a POSIX shell reports a
// program ended by a signal.
inline constexpr int kSignalCtrlC = 2;
inline constexpr int kSignalCtrlBreak = 21;

// The drive at `place` is about to be changed: the handler is added.
void HoldConsoleEvents(const char* place);
// Its update has ended: the handler is taken away.
void ReleaseConsoleEvents();
// After a drive: the signal of the event held while it was changed (the run
// ends, which is said, naming `place`), or 0.
int StopForHeldEvent(const char* place);

void ResetConsoleEvents();

}  // namespace kelvaro::win32
