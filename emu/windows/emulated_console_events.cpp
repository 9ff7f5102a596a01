// The console's control events: the handlers the program adds, and the event
// the scenario sends right after a chosen command has reached a drive, as
// Windows delivers it: to the handlers, the last one added first, and then,
// unless one of them held a Ctrl-C or Ctrl-Break, to the end of the program.
#include <algorithm>
#include <map>

#include "emu/windows/emulated_windows.h"

namespace kelvaro::emu {

using namespace win32;

namespace {

struct EventKind {
  Dword type;
  const char* ended;  // how Windows ends a program that did not hold it
};

const EventKind& KindOf(const std::string& what) {
  static const std::map<std::string, EventKind> kKinds = {
      {"ctrl-c", {kCtrlCEvent, "ended by Windows on Ctrl-C (CTRL_C_EVENT), which no handler held"}},
      {"ctrl-break",
       {kCtrlBreakEvent,
        "ended by Windows on Ctrl-Break (CTRL_BREAK_EVENT), which no handler held"}},
      {"close",
       {kCtrlCloseEvent, "ended by Windows: its console window was closed (CTRL_CLOSE_EVENT)"}},
      {"logoff", {kCtrlLogoffEvent, "ended by Windows: the user logged off (CTRL_LOGOFF_EVENT)"}},
      {"shutdown",
       {kCtrlShutdownEvent, "ended by Windows: the computer shut down (CTRL_SHUTDOWN_EVENT)"}},
  };
  return kKinds.at(what);
}

}  // namespace

bool EmulatedWindows::SetConsoleCtrlHandler(ConsoleCtrlHandler handler, bool add) {
  if (handler == nullptr) {
    ctrl_c_ignored_ = add;
    return true;
  }
  if (add) {
    ctrl_handlers_.push_back(handler);
    return true;
  }
  const auto it = std::find(ctrl_handlers_.rbegin(), ctrl_handlers_.rend(), handler);
  if (it == ctrl_handlers_.rend()) return Fail(kErrorInvalidParameter);
  ctrl_handlers_.erase(std::next(it).base());
  return true;
}

void EmulatedWindows::AfterCommand(const std::uint8_t* cdb, std::size_t cdb_length) {
  if (interrupt_.After(cdb, cdb_length)) Deliver(interrupt_.spec()->what);
}

void EmulatedWindows::Deliver(const std::string& what) {
  const EventKind& kind = KindOf(what);
  const bool holdable = kind.type == kCtrlCEvent || kind.type == kCtrlBreakEvent;
  if (kind.type == kCtrlCEvent && ctrl_c_ignored_) return;
  // A copy: a handler may take itself away.
  const std::vector<ConsoleCtrlHandler> handlers = ctrl_handlers_;
  for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) {
    // Windows ends the program after a close, log-off or shut-down event
    // whatever the handler answers.
    if ((*it)(kind.type) && holdable) return;
  }
  throw ProgramTerminated(kStatusControlCExit, kind.ended);
}

}  // namespace kelvaro::emu
