#include "win32/enumeration.h"

#include <cstdio>
#include <cstring>

#include "core/buffers.h"
#include "core/catalogue/catalogue.h"
#include "core/catalogue/catalogue_tables.h"
#include "core/command/request.h"
#include "core/drive/chk_inq.h"
#include "core/drive/drive_data.h"
#include "core/drive/enumeration_probes.h"
#include "core/run/look_only.h"
#include "core/run/run_state.h"
#include "win32/aspi_transport.h"
#include "win32/chosen_drive.h"
#include "win32/pass_through.h"
#include "win32/platform_flags.h"
#include "win32/win32_state.h"

namespace kelvaro::win32 {
namespace {

constexpr std::uint32_t kProbeTimeoutSeconds = 2;

constexpr std::uint8_t kTypeWriteOnce = 4;
constexpr std::uint8_t kTypeCdDvd = 5;

void DevicePath(char (&path)[256], char drive) {
  std::memset(path, 0, sizeof path);
  std::memcpy(path, "\\\\.\\", 4);
  path[4] = drive;
  path[5] = ':';
}

void SendMcnControl(Handle h, unsigned char prevent) {
  Dword returned = 0;
  Os().DeviceIoControl(h, kIoctlStorageMcnControl, &prevent, 1, nullptr, 0, &returned);
}

// A CD/DVD-class drive gets a second handle, without access rights, on which
// its media-change notification is held off until the program ends.
void HoldMediaChangeControl(char letter) {
  if (gWin32.gMcnCount >= kMcnRows) return;
  char path[256];
  DevicePath(path, letter);
  gWin32.gMcnDrive[gWin32.gMcnCount] = letter;
  Handle h = Os().CreateFileA(path, 0, kFileShareRead | kFileShareWrite, kOpenExisting, 0);
  if (h != InvalidHandleValue()) {
    gWin32.gMcnHandle[gWin32.gMcnCount] = h;
    SendMcnControl(h, kMcnHoldNotification);
  } else {
    gWin32.gMcnHandle[gWin32.gMcnCount] = nullptr;
  }
  ++gWin32.gMcnCount;
}

// Said once when a drive letter refused to open for want of rights, so that
// a user without administrator rights learns why no drive is found.
void ShowAdministratorNeeded() {
  const char* text = gRun.gCodePage == 932 ? JapaneseNamedText("run-as-administrator") : nullptr;
  PrintText(text != nullptr
                ? text
                : "\r\nAccess to the drives was denied: run this program as an administrator.");
}

int EnumPassThrough() {
  int n = 0;
  gWin32.gMcnCount = 0;
  gWin32.gDeviceAccessDenied = false;
  for (char letter = 'D'; letter <= 'Z'; ++letter) {
    const char place[3] = {letter, ':', '\0'};
    if (!ProbesPlace(place)) continue;
    if (OpenDevice(letter) != 0) continue;
    if (SendPassThrough(kProbeInquiryCdb, 6, kXferIn, gImage.pBuff, kProbeInquiryLength,
                        kProbeTimeoutSeconds) != CmdResult::kGood) {
      CloseDevice();
      continue;
    }
    if (gWin32.gOnlyPlace[0] != '\0') gWin32.gOnlyPlaceAnswered = true;
    if (gImage.pBuff[0] == kTypeWriteOnce || gImage.pBuff[0] == kTypeCdDvd)
      HoldMediaChangeControl(letter);
    const bool has_info =
        SendPassThrough(kProbeDriveInfoCdb, 10, kXferIn, gDrive.gRwInfo, kProbeDriveInfoLength,
                        kProbeTimeoutSeconds) == CmdResult::kGood;
    if (!has_info) std::memset(gDrive.gRwInfo, 0, sizeof gDrive.gRwInfo);
    if (KeepsDrive(n, ChkInq(gImage.pBuff) != -1)) {
      SeeDrive(n, place, gImage.pBuff, has_info);
      gCmd.drvid[n].Drive = letter;
      gRun.gDevId = n;
      ++n;
    }
    CloseDevice();
  }
  if (gWin32.gDeviceAccessDenied) ShowAdministratorNeeded();
  gRun.gDevn = n;
  return n;
}

void ProbeTarget(int ha, int target, int& n) {
  char place[kPlaceLength];
  std::snprintf(place, sizeof place, "ha%d:t%d", ha, target);
  if (!ProbesPlace(place)) return;
  if (AspiProbe(ha, target, kProbeInquiryCdb, 6, gImage.pBuff, kProbeInquiryLength) !=
      CmdResult::kGood)
    return;
  if (gWin32.gOnlyPlace[0] != '\0') gWin32.gOnlyPlaceAnswered = true;
  const bool has_info = AspiProbe(ha, target, kProbeDriveInfoCdb, 10, gDrive.gRwInfo,
                                  kProbeDriveInfoLength) == CmdResult::kGood;
  if (!has_info) std::memset(gDrive.gRwInfo, 0, sizeof gDrive.gRwInfo);
  if (KeepsDrive(n, ChkInq(gImage.pBuff) != -1)) {
    SeeDrive(n, place, gImage.pBuff, has_info);
    gCmd.drvid[n].HaId = ha;
    gCmd.drvid[n].Target = target;
    ++n;
  }
}

int EnumAspi() {
  if (gWin32.gHaCount == 0) {
    gRun.gDevn = 0;
    return 0;
  }
  int n = 0;
  const int named = gWin32.gHaCount < kHaNameRows ? gWin32.gHaCount : kHaNameRows;
  for (int ha = 0; ha < named; ++ha) {
    int last_target = 6;
    if (std::memcmp(gWin32.gHaName[ha], "ESDI_506", 8) == 0) {
      last_target = 1;  // the Windows 9x IDE port driver: master and slave
    } else if (std::memcmp(gWin32.gHaName[ha], "intelata", 8) == 0) {
      gWin32.gIntel = 1;
      last_target = 1;
    } else if (gWin32.gIntel != 0) {
      continue;  // with the Intel IDE driver present, other adapters are not searched
    }
    for (int target = 0; target <= last_target; ++target) ProbeTarget(ha, target, n);
  }
  gRun.gDevn = n;
  return n;
}

}  // namespace

int Win32EnumDevice() {
  // A layer that did not start (a buffer missing, no ASPI manager) has no
  // drive to offer: the run ends with "no target" before anything could
  // write through a buffer that is not there.
  if (gWin32.gStartUpResult != 0) {
    gRun.gDevn = 0;
    return 0;
  }
  return gWin32.gIf == 1 ? EnumAspi() : EnumPassThrough();
}

void ReleaseMediaChangeControl() {
  for (int i = 0; i < gWin32.gMcnCount && i < kMcnRows; ++i) {
    if (gWin32.gMcnHandle[i] == nullptr) continue;
    SendMcnControl(gWin32.gMcnHandle[i], kMcnReleaseNotification);
    Os().CloseHandle(gWin32.gMcnHandle[i]);
    gWin32.gMcnHandle[i] = nullptr;
  }
}

}  // namespace kelvaro::win32
