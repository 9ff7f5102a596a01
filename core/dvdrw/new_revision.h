// The last word on a DVD-RW update: the revision the drive reports after it
// re-flashed and rebooted.
#pragma once

namespace kelvaro {

// True when the revision in gInq, read after the re-flash, is the version of
// the normal part that was sent (fNrmlVer).
bool RunsImageVersion();

// Tells that the drive came back with other firmware than the one sent: one
// line, in Japanese on code page 932.
void PrintOtherFirmware();

}  // namespace kelvaro
