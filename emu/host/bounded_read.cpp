/*
 * Reads host files in 64 KiB pieces up to a caller's byte limit, and writes byte counts in the
 * form its messages use.
 */
#include "emu/host/bounded_read.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace kelvaro::host {

namespace {

constexpr std::size_t kPiece = std::size_t{64} * 1024;

}  // namespace

std::string SizeText(std::uint64_t bytes) {
  constexpr std::uint64_t kKiB = 1024;
  constexpr std::uint64_t kMiB = kKiB * 1024;
  // Picks the largest unit that divides evenly: 2048 gives "2 KiB", but 1536 gives "1536 bytes".
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  if (bytes >= kKiB && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KiB";
  return std::to_string(bytes) + " bytes";
}

bool ReadBoundedFile(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& out,
                     std::string& why) {
  // out is emptied first, so every failure returns it empty.
  out.clear();
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    why = "is a directory";
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    why = std::strerror(errno);
    return false;
  }
  // One byte more than the limit shows that the file goes on past it.
  for (;;) {
    // out never exceeds limit at the top of the loop, so room is at least 1; asking for at most
    // limit+1 bytes in all bounds memory even for an endless device.
    const std::size_t room = limit + 1 - out.size();
    const std::size_t want = room < kPiece ? room : kPiece;
    const std::size_t at = out.size();
    out.resize(at + want);
    const std::size_t got = std::fread(out.data() + at, 1, want, file);
    out.resize(at + got);
    // A short read means end of file or an error; ferror tells them apart below.
    if (got < want) break;
    if (out.size() > limit) break;
  }
  const bool failed = std::ferror(file) != 0;
  // errno is saved before fclose, which may change it.
  const int cause = errno;
  std::fclose(file);
  if (failed) {
    why = std::strerror(cause);
    out.clear();
    return false;
  }
  if (out.size() > limit) {
    why = "is larger than " + SizeText(limit);
    out.clear();
    return false;
  }
  return true;
}

}  // namespace kelvaro::host
