// Finding the target drives among the nodes sr0 .. sr15, or at the one node
// --device names.
#pragma once

#include <string>

#include "linux/linux_api.h"

namespace kelvaro::linux_edition {

// The major number of the Linux SCSI CD-ROM driver (sr).
inline constexpr unsigned kScsiCdromMajor = 11;
// INQUIRY's peripheral device type of a CD/DVD drive.
inline constexpr unsigned char kCdromPeripheral = 0x05;

// Whether `info` is the node of a CD-ROM drive of the sr driver.
bool IsCdromNode(const NodeInfo& info);

// Probes every node with INQUIRY and the drive information block, as the
// Windows pass-through enumeration probes its drive letters, and keeps the
// drives ChkInq accepts that are neither mounted nor held by another
// program. A node that is not a CD-ROM drive's, or a device that does not
// answer as one, is named and left alone before any vendor command. Fills
// gCmd.drvid's Linux side and gRun.gDevn; returns gRun.gDevn.
int LinuxEnumDevice();

// Closes the targets' nodes.
void ReleaseTargets();

// Where `path` is mounted according to the mount table text, or "".
std::string MountPointOf(const std::string& mounts, const std::string& path);

}  // namespace kelvaro::linux_edition
