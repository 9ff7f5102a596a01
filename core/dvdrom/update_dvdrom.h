// The update of one DVD-ROM drive, the current drive gDevId.
#pragma once

namespace kelvaro {

// 0 updated; -1 stop the run; any other value: this drive was not updated.
int UpdateDvdrom();

// The checks of UpdateDvdrom on the current drive, reading only: a
// LookVerdict. The version it would get is gRevision.
int LookAtDvdrom();

}  // namespace kelvaro
