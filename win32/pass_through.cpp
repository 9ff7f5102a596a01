#include "win32/pass_through.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "core/command/request.h"
#include "core/run/run_state.h"
#include "core/trace/command_trace.h"
#include "win32/platform_flags.h"
#include "win32/win32_state.h"

namespace kelvaro::win32 {
namespace {

constexpr std::uint8_t kSenseInfoLength = 18;
constexpr std::uint32_t kDefaultTimeoutSeconds = 60;

std::uint8_t DataInOf(int dir) {
  switch (dir) {
    case kXferIn:
      return kScsiIoctlDataIn;
    case kXferOut:
      return kScsiIoctlDataOut;
    default:
      return kScsiIoctlDataUnspecified;
  }
}

void DevicePath(char (&path)[256], char drive) {
  std::memset(path, 0, sizeof path);
  path[0] = '\\';
  path[1] = '\\';
  path[2] = '.';
  path[3] = '\\';
  path[4] = drive;
  path[5] = ':';
}

}  // namespace

int OpenDevice(char drive) {
  gWin32.gIEEE = -1;
  char path[256];
  DevicePath(path, drive);
  Handle h = Os().CreateFileA(path, kGenericRead | kGenericWrite, kFileShareRead | kFileShareWrite,
                              kOpenExisting, 0);
  if (h == InvalidHandleValue()) {
    if (Os().GetLastError() == kErrorAccessDenied) gWin32.gDeviceAccessDenied = true;
    return -1;
  }

  // The capabilities are not used: the call only tells whether the device
  // speaks SCSI at all.
  IoScsiCapabilities caps{};
  Dword returned = 0;
  if (!Os().DeviceIoControl(h, kIoctlScsiGetCapabilities, nullptr, 0, &caps, sizeof caps,
                            &returned) &&
      Os().GetLastError() != kErrorNotSupported) {
    Os().CloseHandle(h);
    return -1;
  }

  ScsiAddress address{};
  if (Os().DeviceIoControl(h, kIoctlScsiGetAddress, nullptr, 0, &address, sizeof address,
                           &returned)) {
    gWin32.gPathId = address.PathId;
    gWin32.gTargetId = address.TargetId;
    gWin32.gLun = address.Lun;
  } else if (Os().GetLastError() == kErrorNotSupported) {
    // No SCSI address: the drive sits on IEEE 1394 (SBP-2).
    gWin32.gIEEE = gRun.gDevId;
    gWin32.gPathId = gWin32.gTargetId = gWin32.gLun = 0;
  } else {
    Os().CloseHandle(h);
    return -1;
  }
  gWin32.gDevHandle = h;
  gWin32.gOpenDrive = drive;
  return 0;
}

void CloseDevice() {
  if (gWin32.gDevHandle != nullptr) Os().CloseHandle(gWin32.gDevHandle);
  gWin32.gDevHandle = nullptr;
}

CmdResult SendPassThrough(const std::uint8_t* cdb, int cdb_length, int dir, void* buffer,
                          std::uint32_t length, std::uint32_t timeout_seconds) {
  std::memset(&gWin32.gPassThrough, 0, sizeof gWin32.gPassThrough);
  ScsiPassThroughDirect& sptd = gWin32.gPassThrough.sptd;
  sptd.Length = sizeof(ScsiPassThroughDirect);
  sptd.PathId = gWin32.gPathId;
  sptd.TargetId = gWin32.gTargetId;
  sptd.Lun = gWin32.gLun;
  sptd.CdbLength = static_cast<std::uint8_t>(cdb_length);
  sptd.SenseInfoLength = kSenseInfoLength;
  sptd.DataIn = DataInOf(dir);
  sptd.DataTransferLength = length;
  sptd.TimeOutValue = timeout_seconds;
  sptd.DataBuffer = buffer;
  sptd.SenseInfoOffset = offsetof(PassThroughRecord, SenseBuf);
  std::memcpy(sptd.Cdb, cdb, static_cast<std::size_t>(std::clamp(cdb_length, 0, 16)));

  Dword returned = 0;
  // The clock is read only for a trace, so that a run without one is as before.
  const bool tracing = TraceActive();
  const Dword started = tracing ? Os().timeGetTime() : 0;
  const bool ok = Os().DeviceIoControl(gWin32.gDevHandle, kIoctlScsiPassThroughDirect,
                                       &gWin32.gPassThrough, sizeof gWin32.gPassThrough,
                                       &gWin32.gPassThrough, sizeof gWin32.gPassThrough, &returned);
  const Dword error = ok ? kErrorSuccess : Os().GetLastError();
  CmdResult result = CmdResult::kGood;
  if (sptd.ScsiStatus != 0) {
    // The driver says how much sense it left; never copy past either buffer.
    const std::size_t n = std::min<std::size_t>(
        {sptd.SenseInfoLength, sizeof gWin32.gPassThrough.SenseBuf, sizeof gCmd.gSns});
    std::memcpy(gCmd.gSns, gWin32.gPassThrough.SenseBuf, n);
    gCmd.gStatus = 2;
    result = CmdResult::kCheckCondition;
  } else if (!ok) {
    // Windows could not carry the command out (the drive did not answer in
    // time, or the request never reached it): there is no sense to report.
    sptd.SenseInfoLength = 0;
    std::memset(gCmd.gSns, 0, sizeof gCmd.gSns);
    gCmd.gStatus = kPassThroughCallFailed;
    result = error == kErrorSemTimeout ? CmdResult::kTimeout : CmdResult::kTransportFailure;
  } else {
    gCmd.gStatus = 0;
  }
  if (tracing) {
    TracedCommand t;
    t.at = std::string(1, gWin32.gOpenDrive) + ":";
    t.cdb = cdb;
    t.cdb_length = std::clamp(cdb_length, 0, 16);
    t.dir = dir;
    t.data = buffer;
    t.length = length;
    t.timeout_ms = timeout_seconds * 1000;
    t.status = TraceStatusOf(result);
    if (result == CmdResult::kCheckCondition) {
      t.sense = gCmd.gSns;
      t.sense_length = std::min<int>(sptd.SenseInfoLength, kSenseInfoLength);
    }
    t.duration_ms = Os().timeGetTime() - started;
    TraceCommand(t);
  }
  return result;
}

CmdResult ExecPassThrough(TagCmdIrp* irp) {
  if (OpenDevice(gCmd.drvid[irp->DevId].Drive) != 0) {
    // The command never reached the drive: no sense belongs to it, and
    // GetErrInfo must not find the previous command's in the record.
    std::memset(&gWin32.gPassThrough, 0, sizeof gWin32.gPassThrough);
    std::memset(gCmd.gSns, 0, sizeof gCmd.gSns);
    return CmdResult::kTransportFailure;
  }
  const std::uint32_t seconds = irp->TimeOut == 0 ? kDefaultTimeoutSeconds : irp->TimeOut / 1000;
  const CmdResult result =
      SendPassThrough(irp->Cdb, irp->CdbLen, irp->XferDir, irp->pXferBuf, irp->XferLen, seconds);
  CloseDevice();
  return result;
}

}  // namespace kelvaro::win32
