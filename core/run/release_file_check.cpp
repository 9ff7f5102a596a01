#include "core/run/release_file_check.h"

#include <cstdio>
#include <cstring>

#include "core/access_layer.h"
#include "core/buffers.h"
#include "core/catalogue/catalogue.h"
#include "core/definition/release_files.h"
#include "core/edition/edition_hooks.h"
#include "core/run/look_only.h"
#include "core/trace/sha256.h"

namespace kelvaro {
namespace {

// Where the file is read through: past the image's first piece (a DVD-RW
// part's head) and a DVD-ROM image, where the image lives in the work
// buffer; the read-back of a DVD-ROM goes there too.
constexpr unsigned long kPieceAt = 0x20000;
constexpr unsigned long kPieceSize = 0x8000;

// Kept out of the frame: the DOS program's stack is small.
char gExpected[kSha256HexSize];
char gFound[kSha256HexSize];
char gLine[96 + 2 * kSha256HexSize];

// Reads file `name` whole into `digest`; false when it could not be.
bool Digest(const char* name, std::uint8_t (&digest)[kSha256Size], std::uint32_t* size) {
  const unsigned long at = gHooks->ImageInWorkBuffer() ? kPieceAt : 0;
  if (pBuff == nullptr || gBuffSize < at + kPieceSize) return false;
  Sha256 sha;
  if (gAccess->DigestFile(name, pBuff + at, kPieceSize, sha, size) != 0) return false;
  sha.Finish(digest);
  return true;
}

}  // namespace

int CheckReleaseFile(const char* name) {
  if (!ChecksReleaseFiles()) return 0;
  const ReleaseFile* file = FindReleaseFile(name);
  std::uint8_t digest[kSha256Size];
  std::uint32_t size = 0;
  if (file == nullptr) {
    std::snprintf(gLine, sizeof gLine, "\n%s is not one of the release's files.", name);
  } else if (!Digest(name, digest, &size)) {
    std::snprintf(gLine, sizeof gLine,
                  "\n%s could not be read to check it against the release's file.", name);
  } else if (size != file->size) {
    std::snprintf(gLine, sizeof gLine,
                  "\n%s is not the release's file: expected %lu bytes, found %lu.", name,
                  static_cast<unsigned long>(file->size), static_cast<unsigned long>(size));
  } else if (std::memcmp(digest, file->sha256, sizeof digest) != 0) {
    Sha256ToHex(file->sha256, gExpected);
    Sha256ToHex(digest, gFound);
    std::snprintf(gLine, sizeof gLine,
                  "\n%s is not the release's file: expected SHA-256 %s, found %s.", name, gExpected,
                  gFound);
  } else {
    return 0;
  }
  // In a listing the line is the verdict's reason.
  MarkLookReason();
  PrintError(gLine);
  return -1;
}

const char* UncheckedFilesLine() {
  return ChecksReleaseFiles()
             ? nullptr
             : "Image files: not checked (this program was built without the release's files)";
}

}  // namespace kelvaro
