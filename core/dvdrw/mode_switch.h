// Moving a DVD-RW drive into its kernel (flashing mode) and back to normal
// operation, which re-flashes and reboots it.
#pragma once

#include "core/command/command_result.h"

namespace kelvaro {

// Good when the drive accepted the switch to its kernel (which the caller
// then lets settle: EditionHooks::SettleInKernel), else the command's
// failure after message 14.
CmdStatus MoveToKrnlModeRW(int model);

// Good when the drive accepted the switch back (or failed in a way that
// counts as accepted), else the command's failure after message 15.
CmdStatus MoveToNrmlModeRW(int model);

// The switch back after a complete transfer, and the pause the drive then
// needs before it answers: 5 s behind IEEE 1394 or the Intel driver on
// Windows 95/98/Me, 2 s after a refused switch.
void SwitchBackAndWait();

// The 16-character model texts of the two switches' parameter blocks, or
// nullptr for 16 zero bytes.
const char* KernelSwitchText(int model);
const char* NormalSwitchText(int model);

}  // namespace kelvaro
