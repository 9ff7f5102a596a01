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
  // Release files have 8.3 names: a longer name is none of them.
  const std::size_t length = std::strlen(name);
  if (length >= sizeof gFiles[0].name) return nullptr;
  for (int i = 0; i < gCount; ++i) {
    if (std::memcmp(gFiles[i].name, name, length + 1) == 0) return &gFiles[i];
  }
  return nullptr;
}

void SetReleaseFiles(const ReleaseFile* files, int count) {
  gFiles = files != nullptr ? files : release::kFiles;
  gCount = files != nullptr ? count : release::kFileCount;
}

}  // namespace kelvaro
