// Whether an image file the update is about to send is the release's own: a
// file of the right name and header can still be cut short, padded, or carry
// another body, and a drive takes whatever it is sent.
#pragma once

namespace kelvaro {

// 0 when file `name` has the size and SHA-256 of the release's file of that
// name, or when this program does not check the release's files. Else -1,
// after one line that names the file and what differs: its size or its
// SHA-256, as expected and as found. Uses the part of the work buffer that
// the checks before a change leave free.
int CheckReleaseFile(const char* name);

}  // namespace kelvaro
