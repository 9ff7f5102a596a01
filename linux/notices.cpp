#include "linux/notices.h"

#include "core/catalogue/catalogue.h"
#include "linux/linux_state.h"

namespace kelvaro::linux_edition {
namespace {

void Line(const std::string& text) {
  const std::string line = "\r\n" + text;
  PrintText(line.c_str());
}

}  // namespace

void NoticeNoAccess(const std::string& path) {
  Line(path +
       ": permission denied; the drive needs read and write access (root, or the group "
       "that owns the node).");
}

std::string MountedText(const std::string& path, const std::string& mount_point) {
  return path + " is mounted on " + mount_point + "; it is not updated. Unmount it (umount " +
         mount_point + ") and run again.";
}

std::string BusyText(const std::string& path) {
  return path +
         " is busy: another program holds it; it is not updated. Close that program and "
         "run again.";
}

void NoticeMounted(const std::string& path, const std::string& mount_point) {
  Line(MountedText(path, mount_point));
}

void NoticeBusy(const std::string& path) {
  Line(BusyText(path));
}

void NoticeNoRawIo(const std::string& path) {
  if (gRawIoReported != 0) return;
  gRawIoReported = 1;
  Line(path +
       ": the kernel refused a vendor command; sending the firmware needs root or the "
       "CAP_SYS_RAWIO capability. The drive was not changed by it.");
}

}  // namespace kelvaro::linux_edition
