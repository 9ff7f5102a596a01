// The update of one DVD-RW drive, the current drive gDevId.
#pragma once

namespace kelvaro {

// 0 updated; -1 stop the run; any other value: this drive was not updated.
int UpdateDvdrw();

// The checks of UpdateDvdrw on the current drive, in a look-only run: nothing
// is asked and nothing sent that changes the drive. Returns a LookVerdict;
// with kLookWouldUpdate `to` holds the version the drive would get.
int LookAtDvdrw(char (&to)[5]);

}  // namespace kelvaro
