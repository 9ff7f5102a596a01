#include "linux/enumeration.h"

#include <cstdio>
#include <cstring>
#include <sstream>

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

// Why a look-only run's drive would not be taken, where its listing shows it.
std::string gNotTakenText[kListedDrives];

// Takes the accepted drive at `node` as target n unless it is mounted or
// another program holds it; the exclusive open also keeps it from being
// mounted while the update runs. A look-only run notes why in the drive's
// listing instead of saying it.
bool TakeTarget(int node, int n, const std::string& mounts) {
  const std::string path = NodePath(node);
  const std::string mount_point = MountPointOf(mounts, path);
  if (!mount_point.empty()) {
    if (gLookOnly != 0) {
      gNotTakenText[n] = MountedText(path, mount_point);
      gSeen[n].not_taken = gNotTakenText[n].c_str();
    } else {
      NoticeMounted(path, mount_point);
    }
    return false;
  }
  const int fd = Os().Open(path.c_str(), kProbeOpen | kOpenExclusive);
  if (fd == -kErrBusy) {
    if (gLookOnly != 0) {
      gNotTakenText[n] = BusyText(path);
      gSeen[n].not_taken = gNotTakenText[n].c_str();
    } else {
      NoticeBusy(path);
    }
    return false;
  }
  if (fd < 0) return false;
  gSrTarget[n].node = node;
  gSrTarget[n].fd = fd;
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

int LinuxEnumDevice() {
  int n = 0;
  const std::string mounts = Os().ReadMounts();
  for (int node = 0; node < kSrNodes; ++node) {
    const std::string path = NodePath(node);
    const int fd = Os().Open(path.c_str(), kProbeOpen);
    if (fd < 0) {
      // A missing node is normal; a node the user may not open is said, so
      // that "no target" does not hide a drive that is there.
      if (fd == -kErrAccess || fd == -kErrPerm) NoticeNoAccess(path);
      continue;
    }
    if (SendSgIo(fd, node, kProbeInquiryCdb, 6, kXferIn, pBuff, kProbeInquiryLength,
                 kProbeTimeoutMs) != CmdResult::kGood) {
      Os().Close(fd);
      continue;
    }
    const bool has_info = SendSgIo(fd, node, kProbeDriveInfoCdb, 10, kXferIn, gRwInfo,
                                   kProbeDriveInfoLength, kProbeTimeoutMs) == CmdResult::kGood;
    if (!has_info) std::memset(gRwInfo, 0, sizeof gRwInfo);
    Os().Close(fd);
    const bool target = ChkInq(pBuff) != -1;
    if (gLookOnly != 0) {
      // Every drive is listed; only a target is held, for the checks.
      if (!KeepsDrive(n, target)) continue;
      SeeDrive(n, path.c_str(), pBuff, has_info);
      if (target) TakeTarget(node, n, mounts);
      gDevId = n;
      ++n;
    } else if (target && n < kMaxDrives && TakeTarget(node, n, mounts)) {
      gDevId = n;
      ++n;
    }
  }
  gDevn = n;
  return n;
}

void ReleaseTargets() {
  for (SrTarget& t : gSrTarget) {
    if (t.fd >= 0) Os().Close(t.fd);
    t = SrTarget{};
  }
}

}  // namespace kelvaro::linux_edition
