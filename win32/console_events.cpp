#include "win32/console_events.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "core/catalogue/catalogue.h"
#include "win32/own_text.h"
#include "win32/win32_state.h"

namespace kelvaro::win32 {
namespace {

constexpr const char* kEventNames[] = {"Ctrl-C", "Ctrl-Break"};

// What the handler reads and writes. Windows calls a console control handler
// on a thread it starts for the event, with nothing but the event, so all the
// handler needs lives here at file scope: the lines it says, made before it
// is added, and the event it held, which the program reads once the drive is
// done. The atomic needs no Windows call (Windows 95 has no
// InterlockedCompareExchange) and makes the first event the one that counts
// even if two arrive at once.
char gNotes[2][400];
std::atomic<int> gHeldEvent{-1};  // kCtrlCEvent, kCtrlBreakEvent, or -1
bool gHandlerAdded = false;

bool OnConsoleEvent(Dword ctrl_type) {
  // Close, log-off and shut-down: Windows ends the program whatever the
  // handler answers, so it does not claim them.
  if (ctrl_type != kCtrlCEvent && ctrl_type != kCtrlBreakEvent) return false;
  int none = -1;
  if (gHeldEvent.compare_exchange_strong(none, static_cast<int>(ctrl_type))) {
    // One write: the C run-time's stream lock keeps it whole beside the
    // program's own lines.
    const char* note = gNotes[ctrl_type];
    Os().WriteStdout(note, std::strlen(note));
  }
  return true;
}

}  // namespace

void HoldConsoleEvents(const char* place) {
  const char* format = OwnText("console-event-held",
                               "\r\n%s: the update of the drive at %s goes on; the program "
                               "stops once the drive at %s is back in its normal firmware.\r\n");
  for (int event = 0; event < 2; ++event) {
    std::snprintf(gNotes[event], sizeof gNotes[event], format, kEventNames[event], place, place);
  }
  if (!gHandlerAdded) gHandlerAdded = Os().SetConsoleCtrlHandler(&OnConsoleEvent, true);
}

void ReleaseConsoleEvents() {
  if (gHandlerAdded) Os().SetConsoleCtrlHandler(&OnConsoleEvent, false);
  gHandlerAdded = false;
}

int StopForHeldEvent(const char* place) {
  const int event = gHeldEvent.load();
  if (event < 0) return 0;
  const char* format = OwnText("console-event-stopped",
                               "\r\nStopped by %s after the drive at %s; no further drive is "
                               "started.");
  char line[256];
  std::snprintf(line, sizeof line, format, kEventNames[event], place);
  PrintError(line);
  return event == static_cast<int>(kCtrlBreakEvent) ? kSignalCtrlBreak : kSignalCtrlC;
}

void ResetConsoleEvents() {
  gHeldEvent.store(-1);
  gHandlerAdded = false;
}

}  // namespace kelvaro::win32
