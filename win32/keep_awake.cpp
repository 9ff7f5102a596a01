/*
 * Looks SetThreadExecutionState up in KERNEL32 on first need and caches it in gWin32; KeepAwake
 * and AllowSleep call it, and gAwake keeps each from repeating its request.
 */
#include "win32/keep_awake.h"

#include "win32/win32_state.h"

namespace kelvaro::win32 {
namespace {

ProcAddress Entry() {
  // gLookedUp is set before the lookup, so a system without the entry is searched only once and
  // later calls get null.
  if (!gWin32.gLookedUp) {
    gWin32.gLookedUp = true;
    // KERNEL32.DLL is in every Windows process: no reference is taken.
    const Handle kernel = Os().GetModuleHandleA("KERNEL32.DLL");
    if (kernel != nullptr) {
      gWin32.gSetThreadExecutionState =
          Os().GetProcAddressByName(kernel, "SetThreadExecutionState");
    }
  }
  return gWin32.gSetThreadExecutionState;
}

}  // namespace

void KeepAwake() {
  const ProcAddress entry = Entry();
  if (entry == nullptr || gWin32.gAwake) return;
  Os().CallSetThreadExecutionState(entry, kEsContinuous | kEsSystemRequired);
  gWin32.gAwake = true;
}

void AllowSleep() {
  if (!gWin32.gAwake) return;
  // Reached only after KeepAwake set gAwake, which it does only when the entry was found.
  Os().CallSetThreadExecutionState(Entry(), kEsContinuous);
  gWin32.gAwake = false;
}

void ResetKeepAwake() {
  gWin32.gSetThreadExecutionState = nullptr;
  gWin32.gLookedUp = false;
  gWin32.gAwake = false;
}

}  // namespace kelvaro::win32
