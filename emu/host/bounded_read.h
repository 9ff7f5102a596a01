// Reading a file of the host machine, never more than a stated number of
// bytes: a scenario may name a device or a pipe that has no end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kelvaro::host {

// Reads the whole file at `path` into `out`. False, with `why` saying what
// went wrong ("is a directory", "is larger than 64 MiB", the system's own
// reason), when it is not there, cannot be read or holds more than `limit`
// bytes.
bool ReadBoundedFile(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& out,
                     std::string& why);

// "64 MiB", "512 KiB" or "100 bytes": a limit as the messages name it.
std::string SizeText(std::uint64_t bytes);

}  // namespace kelvaro::host
