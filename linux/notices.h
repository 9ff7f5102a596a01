// The Linux edition's own console lines, for what only Linux makes happen:
// a node the user may not open, a drive that is mounted or held by another
// program, and a kernel that refuses the vendor commands without the right.
#pragma once

#include <string>

namespace kelvaro::linux_edition {

void NoticeNoAccess(const std::string& path);
// The texts of the two notices, also shown in a drive's listing.
std::string MountedText(const std::string& path, const std::string& mount_point);
std::string BusyText(const std::string& path);

void NoticeMounted(const std::string& path, const std::string& mount_point);
void NoticeBusy(const std::string& path);
// Shown once per run, at the first command the kernel refused.
void NoticeNoRawIo(const std::string& path);

}  // namespace kelvaro::linux_edition
