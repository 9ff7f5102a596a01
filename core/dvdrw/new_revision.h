// The last word on a DVD-RW update: the revision and date the drive reports
// after it re-flashed and rebooted.
#pragma once

namespace kelvaro {

// True when the revision and date in gDrive.gInq, read after the re-flash, are the
// version and date of the normal part that was sent (gImage.fNrmlVer, gImage.gFileDate).
bool RunsImageVersion();

// Tells that the drive came back with other firmware than the one sent: one
// line naming the revision (and, where the revision is the image's, the
// date) it reports, in Japanese on code page 932.
void PrintOtherFirmware();

}  // namespace kelvaro
