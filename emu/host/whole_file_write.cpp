/*
 * Writes an output file by checking the target name, writing into a fresh temporary file in the
 * same folder, and renaming that file to the target. Any failure removes the temporary and leaves
 * the target as it was.
 */
#include "emu/host/whole_file_write.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

namespace kelvaro::host {

namespace fs = std::filesystem;

namespace {

std::string FolderOf(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  // A bare name has an empty parent, which stands for the current folder.
  return parent.empty() ? std::string(".") : parent.string();
}

// A name beside `path` that no file has yet, opened for writing ("x": the
// open fails rather than reuse a file that appeared meanwhile).
std::FILE* OpenNewFileBeside(const std::string& path, std::string& name) {
  std::random_device random;
  // Up to 16 random names are tried; only a name clash leads to another try, and any other open
  // failure returns at once with errno set.
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[24];
    // A path "out.bin" becomes a name such as "out.bin.1a2b3c4d.tmp".
    std::snprintf(suffix, sizeof suffix, ".%08x.tmp", random());
    name = path + suffix;
    std::FILE* file = std::fopen(name.c_str(), "wbx");
    if (file != nullptr || errno != EEXIST) return file;
  }
  return nullptr;
}

}  // namespace

bool CanWriteFileAt(const std::string& path, std::string& why) {
  if (path.empty()) {
    why = "is not a file name";
    return false;
  }
  std::error_code error;
  // A status error, as for a name with no file yet, makes exists false, so a new name is judged by
  // its folder alone.
  const fs::file_status status = fs::status(path, error);
  if (fs::exists(status)) {
    if (fs::is_directory(status)) {
      why = "is a directory";
      return false;
    }
    if (!fs::is_regular_file(status)) {
      why = "is not a plain file";
      return false;
    }
    constexpr fs::perms kWrite =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    // A file counts as read-only only when no write bit is set for owner, group or others; this
    // process's own access is not checked.
    if ((status.permissions() & kWrite) == fs::perms::none) {
      why = "is read-only";
      return false;
    }
  }
  const std::string folder = FolderOf(path);
  if (!fs::is_directory(folder, error)) {
    why = "its folder " + folder + " does not exist";
    return false;
  }
  return true;
}

bool WriteFileWhole(const std::string& path, const void* data, std::size_t size, std::string& why) {
  if (!CanWriteFileAt(path, why)) return false;
  std::string temporary;
  std::FILE* file = OpenNewFileBeside(path, temporary);
  if (file == nullptr) {
    why = std::strerror(errno);
    return false;
  }
  // fflush pushes the buffered bytes into the file before the close, so a full disk shows up here
  // or at fclose.
  bool written = std::fwrite(data, 1, size, file) == size && std::fflush(file) == 0;
  int cause = errno;
  // A close failure counts only when the writes succeeded, so the first cause is the one reported.
  if (std::fclose(file) != 0 && written) {
    written = false;
    cause = errno;
  }
  if (written && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  if (written) cause = errno;
  // The temporary is removed whether the writing or the renaming failed.
  std::remove(temporary.c_str());
  why = std::strerror(cause);
  return false;
}

}  // namespace kelvaro::host
