// The node that the device link of every drive letter without a drive leads
// to: a Unix socket, which no program can open (open() fails with ENXIO, root
// included), so Wine finds the letter's device link but opening \\.\X: fails
// as it does on Windows, and no letter can reach a device of this machine.
#pragma once

#include <filesystem>

namespace kelvaro::wine {

// Makes the node at `node`, a path of any length, unless a socket is there
// already; anything else in its place is removed first. Throws WineError
// when the node cannot be made.
void MakeNoDeviceNode(const std::filesystem::path& node);

}  // namespace kelvaro::wine
