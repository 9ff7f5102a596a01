#include "core/run/release_file_check.h"

#include <cstdio>
#include <cstring>

#include "core/access/access.h"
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

// Reads file `name` whole into `digest`; false when it could not be. (The
// digest's state stays on the stack: the DOS program reaches the work buffer
// only through the data segment.)
bool Digest(const char* name, std::uint8_t (&digest)[kSha256Size], std::uint32_t* size) {
  const unsigned long at = gHooks->ImageInWorkBuffer() ? kPieceAt : 0;
  if (gImage.pBuff == nullptr || gImage.gBuffSize < at + kPieceSize) return false;
  Sha256 sha;
  if (gAccess.files->DigestFile(name, gImage.pBuff + at, kPieceSize, sha) != 0) return false;
  *size = sha.Length();
  sha.Finish(digest);
  return true;
}

void SayNumber(std::uint32_t value) {
  char digits[12];
  std::snprintf(digits, sizeof digits, "%lu", static_cast<unsigned long>(value));
  PrintError(digits);
}

void SayDigest(const std::uint8_t (&digest)[kSha256Size]) {
  char hex[kSha256HexSize];
  Sha256ToHex(digest, hex);
  PrintError(hex);
}

}  // namespace

// The line is said in pieces: the DOS program has no room to keep it whole.
int CheckReleaseFile(const char* name) {
  if (!ChecksReleaseFiles()) return 0;
  const ReleaseFile* file = FindReleaseFile(name);
  std::uint8_t digest[kSha256Size];
  std::uint32_t size = 0;
  const bool read = file != nullptr && Digest(name, digest, &size);
  if (read && size == file->size && std::memcmp(digest, file->sha256, sizeof digest) == 0) {
    return 0;
  }
  // In a listing the line is the verdict's reason.
  MarkLookReason();
  PrintError("\n");
  PrintError(name);
  if (!read) {
    // Not among the release's files (a name too long for one), or not
    // readable to its end.
    PrintError(" could not be checked against the release's files.");
  } else {
    PrintError(" is not the release's file: expected ");
    if (size != file->size) {
      SayNumber(file->size);
      PrintError(" bytes, found ");
      SayNumber(size);
    } else {
      PrintError("SHA-256 ");
      SayDigest(file->sha256);
      PrintError(", found ");
      SayDigest(digest);
    }
    PrintError(".");
  }
  return -1;
}

}  // namespace kelvaro
