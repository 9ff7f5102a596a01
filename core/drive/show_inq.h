// The drive's revision line, before ("Current Revision") and after ("New
// Revision") an update, and what the current revision says about the drive.
#pragma once

#include <cstdint>

namespace kelvaro {

// The running firmware's date in inquiry data `inq`, packed 0x20YYMMDD as
// the part file's date is (PackedDate): read as yy/mm/dd, or yyyy/mm/dd on
// other drives, as the edition tells them apart; 0 for a kernel, which
// reports no date of its own.
std::uint32_t InquiryDate(const unsigned char* inq);

// Mode 0: reads the inquiry data, shows the current revision and sets gDrive.gVer,
// gDrive.gFwDate, gDrive.gPatch, gDrive.gKrnlUpg and gDrive.gReqUpg; -1 when the running firmware
// cannot be updated by this program as it is. Mode 1: shows the new revision. -1 too when the drive
// does not answer the INQUIRY. The inquiry runs on the `timeout` the caller passes, the one
// the drive's steps have come to (where the edition takes the caller's: step_timeouts.h).
int ShowInq(int mode, std::uint32_t timeout);

}  // namespace kelvaro
