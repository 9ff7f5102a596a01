// The emulated drives behind the device files of a test run: what the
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
//
// A device is named by a drive letter ("D" .. "Z": the Windows NT drives
// under Wine) or by a Linux node ("sr0" .. "sr15": the drives of the Linux
// program). A scenario with "os": "linux" is a Linux PC: the drives answer as
// the Linux kernel's sg driver does (a command that does not complete in time
// comes back with the host's time-out, vendor commands need the right to send
// them), time is emulated as kelvaro-emu emulates it, and the final state
// adds a line {"virtual_ms": N}. Any other scenario runs in real time.
#pragma once

#include <cstdint>
#include <string>

namespace kelvaro::sgio {

// Answers `request` on `device` as a Linux SCSI CD-ROM with that drive
// behind it would: the ioctl's result, with errno set on failure.
int DeviceIoctl(const std::string& device, unsigned long request, void* argument);

// Sets the drives up now rather than at the first command, so that their
// final state is written even when the program sends none.
void SetUpDrives();

// The Linux PC of a Linux scenario; each returns false when the scenario is
// not one (or could not be read), and the caller does what the C library does.
//
// Whether `device` opens: 0, or the errno the kernel gives (EACCES for a user
// who may not open the node, EBUSY for an exclusive open of a drive that is
// mounted or held).
bool LinuxOpenError(const std::string& device, bool exclusive, int& error);
// Whether standard input (0), output (1) or error (2) is a terminal.
bool LinuxIsTerminal(int fd, bool& terminal);
// Whether `path`, a file of the current directory, is one the scenario's
// user may not read.
bool LinuxFileUnreadable(const char* path);
// Sends the scenario's signal when the command just carried out was the one
// it follows (SIGPIPE: standard output becomes a pipe nobody reads). Called
// once the SG_IO call is done, with nothing of the drives held.
void SendDueSignal();
// Notes an SG_IO request sent to `path`, which is no drive's node.
void NoteSgIoElsewhere(const std::string& path);
// A reading of the emulated monotonic clock, in whole milliseconds; each
// reading costs emulated time, as in kelvaro-emu.
bool LinuxClockMs(std::uint64_t& ms);
// A sleep of `us` microseconds on the emulated clock.
bool LinuxSleepUs(std::uint64_t us);

// Writes the drives' final state, once, if any drive was set up.
void WriteFinalState();

}  // namespace kelvaro::sgio
