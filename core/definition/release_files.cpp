#include "core/definition/release_files.h"

#include <cstring>

#include "core/definition/release_source.h"
#include "release/release_record.h"

namespace kelvaro {
constinit ReleaseSource gSource{nullptr, release::kFiles, release::kFileCount};

bool ChecksReleaseFiles() {
  return gSource.gCount > 0;
}

const ReleaseFile* FindReleaseFile(const char* name) {
  for (int i = 0; i < gSource.gCount; ++i) {
    // Equal up to and with the terminator; release files have 8.3 names, so
    // a longer name is none of them.
    const char* file = gSource.gFiles[i].name;
    std::size_t at = 0;
    while (at < sizeof gSource.gFiles[i].name - 1 && file[at] != '\0' && file[at] == name[at]) ++at;
    if (file[at] == name[at]) return &gSource.gFiles[i];
  }
  return nullptr;
}

void SetReleaseFiles(const ReleaseFile* files, int count) {
  gSource.gFiles = files != nullptr ? files : release::kFiles;
  gSource.gCount = files != nullptr ? count : release::kFileCount;
}

}  // namespace kelvaro
