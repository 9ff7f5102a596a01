#include "win32/win32_state.h"

#include <cstring>

#include "win32/platform_flags.h"

namespace kelvaro::win32 {

Win32Api* gOs = nullptr;
int gStartUpResult = -1;

PassThroughRecord gPassThrough;
Handle gDevHandle = nullptr;
std::uint8_t gPathId = 0;
std::uint8_t gTargetId = 0;
std::uint8_t gLun = 0;
bool gDeviceAccessDenied = false;

Handle gAspiModule = nullptr;
ProcAddress gGetASPI32SupportInfo = nullptr;
ProcAddress gSendASPI32Command = nullptr;
SrbExecScsiCmd* gSrb = nullptr;
Handle gSrbEvent = nullptr;
bool gSrbHeld = false;
std::uint8_t gHaCount = 0;
SrbHaInquiry* gHaInquiry = nullptr;
std::uint8_t gHaName[kHaNameRows][32];

Handle gBuffMem = nullptr;
Handle gTextMem = nullptr;
Handle gParamMem = nullptr;
Handle gSrbMem = nullptr;
Handle gHaInquiryMem = nullptr;

char gMcnDrive[kMcnRows];
Handle gMcnHandle[kMcnRows];
std::uint8_t gMcnCount = 0;

bool gIgnorePower = false;
char gOnlyPlace[kPlaceLength] = {};
bool gOnlyPlaceAnswered = false;

void ResetWin32State() {
  ResetPlatformFlags();
  gStartUpResult = -1;
  std::memset(&gPassThrough, 0, sizeof gPassThrough);
  gDevHandle = nullptr;
  gPathId = gTargetId = gLun = 0;
  gDeviceAccessDenied = false;
  gAspiModule = nullptr;
  gGetASPI32SupportInfo = nullptr;
  gSendASPI32Command = nullptr;
  gSrb = nullptr;
  gSrbEvent = nullptr;
  gSrbHeld = false;
  gHaCount = 0;
  gHaInquiry = nullptr;
  std::memset(gHaName, 0, sizeof gHaName);
  gBuffMem = gTextMem = gParamMem = gSrbMem = gHaInquiryMem = nullptr;
  std::memset(gMcnDrive, 0, sizeof gMcnDrive);
  for (Handle& h : gMcnHandle) h = nullptr;
  gMcnCount = 0;
  gIgnorePower = false;
  std::memset(gOnlyPlace, 0, sizeof gOnlyPlace);
  gOnlyPlaceAnswered = false;
}

}  // namespace kelvaro::win32
