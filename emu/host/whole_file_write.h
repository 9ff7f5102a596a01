// Writing an output file whole or not at all. A report or an image cut short
// by a full disk would look like a real one; so the bytes go to a new file
// beside the target and take its name only once every byte was written.
#pragma once

#include <cstddef>
#include <string>

namespace kelvaro::host {

// Whether a file written by WriteFileWhole can take the name `path`. False,
// with `why`, for a directory, a device or another file that is not a plain
// file, a read-only file, or a folder that does not exist.
bool CanWriteFileAt(const std::string& path, std::string& why);

// Writes `size` bytes as the file `path`, replacing what was there. On any
// failure `path` is left as it was, no other file is left behind, and `why`
// says what went wrong.
bool WriteFileWhole(const std::string& path, const void* data, std::size_t size, std::string& why);

}  // namespace kelvaro::host
