// The time-out (ms) of each step. Every request carries its own: the steps
// that send a command state theirs here, each with its reason.
//
// A few of a drive's checks state none of their own (the drive information,
// the disc and region checks, and on DOS the inquiries, whose time-out the
// edition takes from the caller): they run on the one the drive's steps have
// come to, which their caller passes. It is the one the last step before them
// states here, as the rows say ("for the commands after it"): for the first
// drive of a run, the edition's start value; for a later drive, the one the
// drive before came to, which the run passes from one drive to the next.
#pragma once

#include <cstdint>

namespace kelvaro {

enum class Step {
  kEnterUpdateMode,    // DVD-ROM: WRITE BUFFER into the update mode
  kUpdateBlock,        // DVD-ROM: one block of the image
  kTransferSense,      // DVD-ROM: REQUEST SENSE after a refused entry or block
  kReadRom,            // DVD-ROM: READ BUFFER of the flash
  kNtReflash,          // DVD-ROM: the re-flash, NT family, unless the model has its own
  kPostedReflash,      // DVD-ROM: the re-flash, Windows 95/98/Me, unless the model has its own
  kDosReflash,         // DVD-ROM: the re-flash, DOS
  kAfterDosReflash,    // DOS: for the commands after the re-flash
  kDiscStop,           // START STOP UNIT before a transfer, and the disc check after it
  kPiece,              // DVD-RW: one piece of the kernel or normal part
  kKernelSwitch,       // DVD-RW: the switch to the kernel; on DOS the commands after it
  kSettledInKernel,    // Windows and Linux: the commands after the kernel switch
  kAfterJudgedSwitch,  // Windows and Linux: the commands after the switch back
  kAfterPausedSwitch,  // DOS: the commands after the switch back
  kWindowsStart,       // Windows: the first drive's checks
  kLinuxStart,         // Linux: the first drive's checks
  kDosStart,           // DOS: the first drive's checks
  kDosEnumeration,     // DOS: INQUIRY and drive information at each IDE position
};

constexpr std::uint32_t TimeoutFor(Step step) {
  switch (step) {
    case Step::kEnterUpdateMode:
      return 1000;
    // The entry's: the blocks follow the entry at once, on the same footing.
    case Step::kUpdateBlock:
      return 1000;
    // The entry's too: the sense is asked right after the entry or a block.
    case Step::kTransferSense:
      return 1000;
    case Step::kReadRom:
      return 5000;
    case Step::kNtReflash:
      return 30000;
    // The transport's default: the command is posted, and the countdown and
    // its polls, not the transport, limit the wait.
    case Step::kPostedReflash:
      return 0;
    // The transport polls the busy drive for up to this long.
    case Step::kDosReflash:
      return 32000;
    // The re-flash's own covers the whole re-flash; the inquiry after it
    // (where the ROM is not read back) and the next drive's checks get a
    // short one.
    case Step::kAfterDosReflash:
      return 1000;
    // The transport's default; on DOS it sends no packet at all. The disc
    // check and the region read that follow the stop run on it too: the
    // drive is asked about a disc it has just been told to stop.
    case Step::kDiscStop:
      return 0;
    case Step::kPiece:
      return 10000;
    // On DOS also the kernel checks' inquiries after the switch: the drive
    // may still be starting its kernel.
    case Step::kKernelSwitch:
      return 5000;
    // The drive answers in its kernel after the pause that follows the
    // switch.
    case Step::kSettledInKernel:
      return 1000;
    // Also the TEST UNIT READY and REQUEST SENSE of an SCSI-OEM drive after
    // the switch's pause, the inquiry of the new revision, a retry's checks
    // and the next drive's: the drive has just rebooted.
    case Step::kAfterJudgedSwitch:
      return 5000;
    // The inquiry of the new revision and the next drive's checks: the drive
    // has just rebooted, with no judgement of the switch's answer.
    case Step::kAfterPausedSwitch:
      return 10000;
    case Step::kWindowsStart:
      return 1000;
    // As on Windows.
    case Step::kLinuxStart:
      return 1000;
    // Long: the IDE drives may still be spinning up when the program starts.
    case Step::kDosStart:
      return 35000;
    // Short: a position without a drive must not hold up the search.
    case Step::kDosEnumeration:
      return 1000;
  }
  return 0;
}

// The rows that take another step's value.
static_assert(TimeoutFor(Step::kUpdateBlock) == TimeoutFor(Step::kEnterUpdateMode));
static_assert(TimeoutFor(Step::kTransferSense) == TimeoutFor(Step::kEnterUpdateMode));
static_assert(TimeoutFor(Step::kLinuxStart) == TimeoutFor(Step::kWindowsStart));

}  // namespace kelvaro
