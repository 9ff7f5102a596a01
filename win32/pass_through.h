// The SCSI pass-through transport of the Windows NT family: one drive handle
// per command, the request carried by DeviceIoControl.
#pragma once

#include <cstdint>

#include "core/command/command_result.h"

namespace kelvaro {
struct TagCmdIrp;
}

namespace kelvaro::win32 {

// Opens \\.\X: and reads its SCSI address; a drive without one is taken as
// the IEEE 1394 drive (gWin32.gIEEE = gRun.gDevId). 0 or -1.
int OpenDevice(char drive);
void CloseDevice();

// gCmd.gStatus of a pass-through call that failed in Windows itself, so that the
// drive's status is unknown: the command did not reach the drive, or never
// completed. Never 0: such a command must not count as done.
inline constexpr int kPassThroughCallFailed = -2;

// One command on the open handle. gCmd.gStatus becomes 0, 2 (check condition,
// sense in gCmd.gSns) or kPassThroughCallFailed.
CmdResult SendPassThrough(const std::uint8_t* cdb, int cdb_length, int dir, void* buffer,
                          std::uint32_t length, std::uint32_t timeout_seconds);

// One request on the pass-through transport: the drive is opened, sent the
// command and closed again.
CmdResult ExecPassThrough(TagCmdIrp* irp);

}  // namespace kelvaro::win32
