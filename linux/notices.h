// The Linux edition's own lines, for what only Linux makes happen: a node
// the user may not open or that is no CD-ROM drive, a drive that is mounted
// or held by another program, a kernel that refuses the vendor commands
// without the right, a battery nearly empty, a firmware file that cannot be
// read, and the signals held while a drive is changed. Each names the drive
// or the file; errors and warnings go to standard error.
#pragma once

#include <string>

#include "linux/linux_api.h"

namespace kelvaro::linux_edition {

void NoticeNoAccess(const std::string& path);
// The texts of the two notices, also shown in a drive's listing.
std::string MountedText(const std::string& path, const std::string& mount_point);
std::string BusyText(const std::string& path);

// Shown once per run, at the first command the kernel refused.
void NoticeNoRawIo(const std::string& path);

// A node that is not a CD-ROM drive's: what it is instead.
std::string NotCdromNodeText(const std::string& path, const NodeInfo& info);
// A device that answers INQUIRY as another kind than a CD-ROM drive.
std::string NotCdromTypeText(const std::string& path, unsigned char peripheral);
// Says why the node at `path` is left alone, and keeps it for --json.
void NoticeLeftAlone(const std::string& path, const std::string& text);

// A firmware file the program could not read: the folder it looked in and why.
void NoticeFileUnreadable(const std::string& name, const std::string& folder,
                          const std::string& why);

// The refusal to change a drive while the computer runs on a low battery.
void NoticeLowBattery(const std::string& path, int percent);

// What a held signal says when it arrives, for each stop signal in the
// order of kStopSignalNames.
std::string HeldSignalNote(const std::string& path, const char* signal_name);
// The run ends after the drive that was being changed.
void NoticeStoppedBySignal(int signal, const std::string& path);

// A drive the update left running its boot firmware (kernel).
void NoticeLeftInKernel(const std::string& path);

// The name of a stop signal's number ("SIGINT"), or "signal N".
std::string SignalName(int signal);

}  // namespace kelvaro::linux_edition
