#include "win32/keep_awake.h"

#include "win32/win32_state.h"

namespace kelvaro::win32 {
namespace {

ProcAddress gSetThreadExecutionState = nullptr;
bool gLookedUp = false;
bool gAwake = false;

ProcAddress Entry() {
  if (!gLookedUp) {
    gLookedUp = true;
    // KERNEL32.DLL is in every Windows process: no reference is taken.
    const Handle kernel = Os().GetModuleHandleA("KERNEL32.DLL");
    if (kernel != nullptr) {
      gSetThreadExecutionState = Os().GetProcAddressByName(kernel, "SetThreadExecutionState");
    }
  }
  return gSetThreadExecutionState;
}

}  // namespace

void KeepAwake() {
  const ProcAddress entry = Entry();
  if (entry == nullptr || gAwake) return;
  Os().CallSetThreadExecutionState(entry, kEsContinuous | kEsSystemRequired);
  gAwake = true;
}

void AllowSleep() {
  if (!gAwake) return;
  Os().CallSetThreadExecutionState(Entry(), kEsContinuous);
  gAwake = false;
}

void ResetKeepAwake() {
  gSetThreadExecutionState = nullptr;
  gLookedUp = false;
  gAwake = false;
}

}  // namespace kelvaro::win32
