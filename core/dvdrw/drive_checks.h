// The checks that decide whether a DVD-RW drive may be updated with the
// loaded image, each refusal with its message.
//
// The checks' commands state no time-out of their own: each runs on the
// `timeout` its caller passes, the one the drive's steps have come to (see
// step_timeouts.h).
#pragma once

#include <cstdint>

#include "core/command/command_result.h"
#include "core/run/drive_outcome.h"

namespace kelvaro {

// Reads inquiry data and the information block and selects the definition
// row of the drive. Good, or the failing command's status after its
// message.
CmdStatus ChkDrvFirm(std::uint32_t timeout);

// Reads the drive information block into gDrive.gRwInfo; sets gDrive.gRwMode and gDrive.gKernel.
CmdStatus GetDrvInfRw(std::uint32_t timeout);

// Compares drive and image; a failed read of the information block, or of
// the part's header, refuses the drive. With `full` 0 only the hardware and
// kernel-model checks run.
FirmwareCheck ChkCurFirm(int full, std::uint32_t timeout);

// Stops the disc and makes sure none is in the drive: 0 or -1. `timeout` is
// left at the disc stop's where one is sent, which the check's commands and
// the region read after it then run on.
int ChkDiscInsertion(std::uint32_t& timeout);

// After the switch to the kernel: 0 when the drive now runs its kernel.
int ChkKrnlMode(std::uint32_t timeout);

// With the kernel part loaded: 1 when the drive already runs this kernel
// ("Need not to update the Kernel."), 0 otherwise, -1 when it does not answer.
int ChkKrnlVer(std::uint32_t timeout);

}  // namespace kelvaro
