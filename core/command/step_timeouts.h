// The time-out (ms) of each step that has one: the steps that send a command
// with a fixed one, and the steps that once took theirs from the step before
// (each says which, and why it is the same). A step that sets one also
// leaves it in gTimeout, where the few steps that depend on the run so far
// find it (InheritedTimeout).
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
  kAfterDosReflash,    // DOS: left for the commands after the re-flash
  kDiscStop,           // START STOP UNIT before a transfer
  kPiece,              // DVD-RW: one piece of the kernel or normal part
  kKernelSwitch,       // DVD-RW: the switch to the kernel; DOS keeps it afterwards
  kSettledInKernel,    // Windows: left for the commands after the kernel switch
  kAfterJudgedSwitch,  // Windows: the commands after the switch back
  kAfterPausedSwitch,  // DOS: left for the commands after the switch back
  kWindowsStart,       // Windows: left by start-up for the first drive's checks
  kDosStart,           // DOS: left by start-up for the first drive's checks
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
    case Step::kAfterDosReflash:
      return 1000;
    // The transport's default; on DOS it sends no packet at all.
    case Step::kDiscStop:
      return 0;
    case Step::kPiece:
      return 10000;
    case Step::kKernelSwitch:
      return 5000;
    case Step::kSettledInKernel:
      return 1000;
    // Also the TEST UNIT READY and REQUEST SENSE of an SCSI-OEM drive after
    // the switch's pause: the switch leaves this value just before them.
    case Step::kAfterJudgedSwitch:
      return 5000;
    case Step::kAfterPausedSwitch:
      return 10000;
    case Step::kWindowsStart:
      return 1000;
    case Step::kDosStart:
      return 35000;
    // Short; the start-up's value is put back when the search ends.
    case Step::kDosEnumeration:
      return 1000;
  }
  return 0;
}

// The rows that take an earlier step's value.
static_assert(TimeoutFor(Step::kUpdateBlock) == TimeoutFor(Step::kEnterUpdateMode));
static_assert(TimeoutFor(Step::kTransferSense) == TimeoutFor(Step::kEnterUpdateMode));

}  // namespace kelvaro
