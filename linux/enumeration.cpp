#include "linux/enumeration.h"

#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include "core/buffers.h"
#include "core/command/request.h"
#include "core/drive/chk_inq.h"
#include "core/drive/drive_data.h"
#include "core/drive/enumeration_probes.h"
#include "core/run/look_only.h"
#include "core/run/run_state.h"
#include "linux/linux_state.h"
#include "linux/notices.h"
#include "linux/sg_transport.h"

namespace kelvaro::linux_edition {
namespace {

// The probes get the 2-second limit of the Windows enumeration.
constexpr std::uint32_t kProbeTimeoutMs = 2000;

constexpr unsigned kProbeOpen = kOpenReadWrite | kOpenNonBlock;

// The mount table writes a space in a path as \040, a tab as \011 ...
std::string UnescapeMountField(const std::string& field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3') {
      const int value = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
      out += static_cast<char>(value);
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

void NotTaken(int n, const std::string& path, const std::string& text) {
  if (gListing.gLookOnly != 0) {
    gLinuxRun.gNotTakenText[n] = text;
    gListing.gSeen[n].not_taken = gLinuxRun.gNotTakenText[n].c_str();
  } else {
    NoticeLeftAlone(path, text);
    ++gLinuxRun.gNotTaken;
  }
}

// Takes the accepted drive at `path` as target n unless it is mounted or
// another program holds it; the exclusive open also keeps it from being
// mounted while the update runs. A look-only run notes why in the drive's
// listing instead of saying it.
bool TakeTarget(const std::string& path, const NodeInfo& node, int n, const std::string& mounts) {
  std::string mount_point = MountPointOf(mounts, path);
  if (mount_point.empty() && !node.resolved.empty())
    mount_point = MountPointOf(mounts, node.resolved);
  if (!mount_point.empty()) {
    NotTaken(n, path, MountedText(path, mount_point));
    return false;
  }
  const int fd = Os().Open(path.c_str(), kProbeOpen | kOpenExclusive);
  if (fd == -kErrBusy) {
    NotTaken(n, path, BusyText(path));
    return false;
  }
  if (fd < 0) return false;
  // The node is checked again through the descriptor the commands will use:
  // a link changed since the first look leads nowhere else.
  if (!IsCdromNode(Os().StatDescriptor(fd))) {
    Os().Close(fd);
    return false;
  }
  gLinuxRun.gSrTarget[n].path = path;
  gLinuxRun.gSrTarget[n].fd = fd;
  std::memcpy(gLinuxRun.gSrTarget[n].inquiry, gImage.pBuff, kInquiryKept);
  return true;
}

// The nodes to look at: the one --device names, else sr0 .. sr15.
std::vector<std::string> Candidates() {
  if (!gLinuxRun.gOptions->device.empty()) return {gLinuxRun.gOptions->device};
  std::vector<std::string> paths;
  for (int node = 0; node < kSrNodes; ++node) paths.push_back(NodePath(node));
  return paths;
}

// A node that is there but is not a CD-ROM drive's: named, and never opened.
bool LeftAloneAsNode(const std::string& path, const NodeInfo& info) {
  if (info.kind == NodeKind::kMissing || IsCdromNode(info)) return false;
  NoticeLeftAlone(path, NotCdromNodeText(path, info));
  return true;
}

}  // namespace

std::string MountPointOf(const std::string& mounts, const std::string& path) {
  std::istringstream lines(mounts);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string source, target;
    if (!(fields >> source >> target)) continue;
    if (UnescapeMountField(source) == path) return UnescapeMountField(target);
  }
  return "";
}

bool IsCdromNode(const NodeInfo& info) {
  return info.kind == NodeKind::kBlockDevice && info.major == kScsiCdromMajor;
}

int LinuxEnumDevice() {
  int n = 0;
  const std::string mounts = Os().ReadMounts();
  for (const std::string& path : Candidates()) {
    const NodeInfo node = Os().StatNode(path.c_str());
    if (node.kind == NodeKind::kMissing) {
      // A missing node is normal; one the user may not look at is said.
      if (node.error == kErrAccess || node.error == kErrPerm) NoticeNoAccess(path);
      continue;
    }
    if (LeftAloneAsNode(path, node)) continue;
    const int fd = Os().Open(path.c_str(), kProbeOpen);
    if (fd < 0) {
      // A node the user may not open is said, so that "no target" does not
      // hide a drive that is there.
      if (fd == -kErrAccess || fd == -kErrPerm) NoticeNoAccess(path);
      continue;
    }
    if (!IsCdromNode(Os().StatDescriptor(fd)) ||
        SendSgIo(fd, path, kProbeInquiryCdb, 6, kXferIn, gImage.pBuff, kProbeInquiryLength,
                 kProbeTimeoutMs) != CmdResult::kGood) {
      Os().Close(fd);
      continue;
    }
    if (gImage.pBuff[0] != kCdromPeripheral) {
      // Whatever it claims to be, only a CD/DVD drive gets a vendor command.
      Os().Close(fd);
      NoticeLeftAlone(path, NotCdromTypeText(path, gImage.pBuff[0]));
      continue;
    }
    const bool has_info = SendSgIo(fd, path, kProbeDriveInfoCdb, 10, kXferIn, gDrive.gRwInfo,
                                   kProbeDriveInfoLength, kProbeTimeoutMs) == CmdResult::kGood;
    if (!has_info) std::memset(gDrive.gRwInfo, 0, sizeof gDrive.gRwInfo);
    Os().Close(fd);
    const bool target = ChkInq(gImage.pBuff) != -1;
    if (gListing.gLookOnly != 0) {
      // Every drive is listed; only a target is held, for the checks.
      if (!KeepsDrive(n, target)) continue;
      SeeDrive(n, path.c_str(), gImage.pBuff, has_info);
      if (target) TakeTarget(path, node, n, mounts);
      gRun.gDevId = n;
      ++n;
    } else if (target && n < kMaxDrives && TakeTarget(path, node, n, mounts)) {
      gRun.gDevId = n;
      ++n;
    }
  }
  gRun.gDevn = n;
  return n;
}

void ReleaseTargets() {
  for (SrTarget& t : gLinuxRun.gSrTarget) {
    if (t.fd >= 0) Os().Close(t.fd);
    t.fd = -1;
  }
}

}  // namespace kelvaro::linux_edition
