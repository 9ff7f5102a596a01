// Finding the target drives among the nodes sr0 .. sr15.
#pragma once

#include <string>

namespace kelvaro::linux_edition {

// Probes every node with INQUIRY and the drive information block, as the
// Windows pass-through enumeration probes its drive letters, and keeps the
// drives ChkInq accepts that are neither mounted nor held by another
// program. Fills drvid's Linux side and gDevn; returns gDevn.
int LinuxEnumDevice();

// Closes the targets' nodes.
void ReleaseTargets();

// Where `path` is mounted according to the mount table text, or "".
std::string MountPointOf(const std::string& mounts, const std::string& path);

}  // namespace kelvaro::linux_edition
