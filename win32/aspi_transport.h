// The ASPI for Win32 transport of Windows 95/98/Me: one request block, sent
// to the ASPI manager and completed through an event or by polling.
#pragma once

#include <cstdint>

#include "core/command/command_result.h"

namespace kelvaro {
struct TagCmdIrp;
}

namespace kelvaro::win32 {

// One request on the ASPI transport. Behind the Intel IDE driver a NOT READY
// failure of any command but TEST UNIT READY comes back as good. Every
// failure ends the run, except the time-out of a request waited for through
// its event, which ends only the drive's update.
CmdStatus ExecAspi(TagCmdIrp* irp);

// Completion of a command sent while gCmd.gNoWait was set: running while the
// manager still holds the block.
PostedState AspiChkCmdEnd();

// Ends a command sent while gCmd.gNoWait was set that has not completed: the
// manager is asked to abort it and the block must come back before it is
// used again.
void AspiEndPosted();

// One enumeration probe at adapter `ha`, target `target`, LUN 0: event mode,
// no sense asked for, waiting without limit.
CmdResult AspiProbe(int ha, int target, const std::uint8_t* cdb, int cdb_length, void* buffer,
                    std::uint32_t length);

}  // namespace kelvaro::win32
