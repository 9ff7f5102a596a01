// The image files of the release: those the build found (release::kFiles), or
// those a test or the emulator gives in their place.
#pragma once

#include "core/definition/definition_row.h"

namespace kelvaro {

// The program checks every file it sends against the release's: it was
// built with them.
bool ChecksReleaseFiles();

// The release's file named `name`, or nullptr when it has none of that name.
const ReleaseFile* FindReleaseFile(const char* name);

// Makes the program check against `count` files in place of the built-in
// ones (count 0: check nothing); nullptr goes back to the built-in. The files
// must outlive the run.
void SetReleaseFiles(const ReleaseFile* files, int count);

}  // namespace kelvaro
