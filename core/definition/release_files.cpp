#include "core/definition/release_files.h"

#include <cstring>

#include "release/release_record.h"

namespace kelvaro {
namespace {

const ReleaseFile* gFiles = release::kFiles;
int gCount = release::kFileCount;

}  // namespace

bool ChecksReleaseFiles() {
  return gCount > 0;
}

const ReleaseFile* FindReleaseFile(const char* name) {
  for (int i = 0; i < gCount; ++i) {
    // Equal up to and with the terminator; release files have 8.3 names, so
    // a longer name is none of them.
    const char* file = gFiles[i].name;
    std::size_t at = 0;
    while (at < sizeof gFiles[i].name - 1 && file[at] != '\0' && file[at] == name[at]) ++at;
    if (file[at] == name[at]) return &gFiles[i];
  }
  return nullptr;
}

void SetReleaseFiles(const ReleaseFile* files, int count) {
  gFiles = files != nullptr ? files : release::kFiles;
  gCount = files != nullptr ? count : release::kFileCount;
}

}  // namespace kelvaro
