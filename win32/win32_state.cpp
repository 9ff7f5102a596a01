/*
 * Defines the edition's one state object and puts it back to its starting values. Transports,
 * hooks and start-up share that object.
 */
#include "win32/win32_state.h"

#include <cstring>

#include "win32/platform_flags.h"

namespace kelvaro::win32 {

// constinit has gWin32 set before any code runs, so a static initialiser may read it.
constinit Win32State gWin32{};

void ResetWin32State() {
  ResetPlatformFlags();
  // -1 marks that InitCmdApi has not run yet.
  gWin32.gStartUpResult = -1;
  std::memset(&gWin32.gPassThrough, 0, sizeof gWin32.gPassThrough);
  gWin32.gDevHandle = nullptr;
  gWin32.gPathId = gWin32.gTargetId = gWin32.gLun = 0;
  gWin32.gDeviceAccessDenied = false;
  gWin32.gAspiModule = nullptr;
  gWin32.gGetASPI32SupportInfo = nullptr;
  gWin32.gSendASPI32Command = nullptr;
  gWin32.gSrb = nullptr;
  gWin32.gSrbEvent = nullptr;
  gWin32.gSrbHeld = false;
  gWin32.gHaCount = 0;
  gWin32.gHaInquiry = nullptr;
  std::memset(gWin32.gHaName, 0, sizeof gWin32.gHaName);
  // These memory handles are only forgotten; nothing is freed here.
  gWin32.gBuffMem = gWin32.gTextMem = gWin32.gParamMem = gWin32.gSrbMem = gWin32.gHaInquiryMem =
      nullptr;
  std::memset(gWin32.gMcnDrive, 0, sizeof gWin32.gMcnDrive);
  for (Handle& h : gWin32.gMcnHandle) h = nullptr;
  gWin32.gMcnCount = 0;
  gWin32.gIgnorePower = false;
  std::memset(gWin32.gOnlyPlace, 0, sizeof gWin32.gOnlyPlace);
  gWin32.gOnlyPlaceAnswered = false;
}

}  // namespace kelvaro::win32
