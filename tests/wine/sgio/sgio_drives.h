// The emulated drives behind the device files of a Wine test: what the
// program's SG_IO, SCSI_IOCTL_GET_IDLUN and CDROM_LOCKDOOR calls on them do.
//
// The drives are kelvaro-emu's drive models with their injected faults, set
// up from the scenario file named by KELVARO_SGIO_SCENARIO in the first
// process that addresses one of them (other Wine processes may open the
// device files too, but only the program sends them commands). Every
// command that reaches a drive is written to KELVARO_SGIO_LOG as a line
// {"command": ...} in the report's `commands` form, the drives' final state
// as {"drives": [...]} when that process ends, and {"error": "..."} when
// the drives could not be set up.
#pragma once

namespace kelvaro::sgio {

// Answers `request` on the device of drive letter `letter` ('D' to 'Z') as
// a Linux SCSI CD-ROM with that drive behind it would: the ioctl's result,
// with errno set on failure.
int DeviceIoctl(char letter, unsigned long request, void* argument);

// Writes the drives' final state, once, if any drive was set up.
void WriteFinalState();

}  // namespace kelvaro::sgio
