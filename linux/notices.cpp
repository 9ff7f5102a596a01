/*
 * Builds and prints the Linux edition's notices. Texts that callers keep or show later are
 * returned as strings, while the Notice functions write at once through ErrorLine. NoticeLeftAlone
 * also records the drive for the JSON summary. NoticeNoRawIo speaks only once, until
 * ResetLinuxState clears gRawIoReported.
 */
#include "linux/notices.h"

#include "core/catalogue/catalogue.h"
#include "linux/linux_state.h"

namespace kelvaro::linux_edition {
namespace {

// The leading carriage return and line feed put each error on a line of its own, even when a
// progress line left the cursor partway along.
void ErrorLine(const std::string& text) {
  const std::string line = "\r\n" + text;
  PrintError(line.c_str());
}

// Block and character devices carry their major and minor numbers, as in "a block device 8:0 of
// another driver"; any kind outside the listed ones reads "not a device".
std::string KindText(const NodeInfo& info) {
  switch (info.kind) {
    case NodeKind::kBlockDevice:
      return "a block device " + std::to_string(info.major) + ":" + std::to_string(info.minor) +
             " of another driver";
    case NodeKind::kCharDevice:
      return "a character device " + std::to_string(info.major) + ":" + std::to_string(info.minor);
    case NodeKind::kFifo:
      return "a FIFO";
    case NodeKind::kRegularFile:
      return "a regular file";
    case NodeKind::kDirectory:
      return "a directory";
    default:
      return "not a device";
  }
}

}  // namespace

void NoticeNoAccess(const std::string& path) {
  ErrorLine(path +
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

void NoticeNoRawIo(const std::string& path) {
  if (gLinuxRun.gRawIoReported != 0) return;
  gLinuxRun.gRawIoReported = 1;
  ErrorLine(path +
            ": the kernel refused a vendor command; sending the firmware needs root or the "
            "CAP_SYS_RAWIO capability. The drive was not changed by it.");
}

std::string NotCdromNodeText(const std::string& path, const NodeInfo& info) {
  // The target is named only when the node resolved somewhere else, as in "/dev/cdrom is not a
  // CD-ROM drive's device node (it leads to /dev/sr0): ...".
  const std::string leads =
      info.resolved.empty() || info.resolved == path ? "" : " (it leads to " + info.resolved + ")";
  return path + " is not a CD-ROM drive's device node" + leads + ": " + KindText(info) +
         "; it is left alone.";
}

std::string NotCdromTypeText(const std::string& path, unsigned char peripheral) {
  // The low five bits are the device type and the top three the qualifier: 0x20 gives type 0 with
  // qualifier 1, "a direct-access disk", and 0x05 gives type 5 with no qualifier part.
  const unsigned type = peripheral & 0x1Fu;
  const std::string kind = type == 0 ? "a direct-access disk" : "another kind of device";
  return path + " answers as " + kind + " (peripheral device type " + std::to_string(type) +
         (peripheral >> 5 != 0 ? ", qualifier " + std::to_string(peripheral >> 5) : "") +
         "), not as a CD-ROM drive; it is left alone.";
}

void NoticeLeftAlone(const std::string& path, const std::string& text) {
  ErrorLine(text);
  JsonDrive d;
  d.node = path;
  d.verdict = "left-alone";
  d.words = {text};
  gLinuxRun.gNotes.drives.push_back(d);
}

void NoticeFileUnreadable(const std::string& name, const std::string& folder,
                          const std::string& why) {
  ErrorLine("kelvaro: cannot read the firmware file " + name + " in " + folder + ": " + why + ".");
}

void NoticeLowBattery(const std::string& path, int percent) {
  ErrorLine(path + " is not updated: the computer runs on its battery at " +
            std::to_string(percent) +
            " %. Connect the charger and run the update again (--ignore-power updates on the "
            "battery).");
}

// Returned whole, with its own line breaks, because the signal handler writes it raw to standard
// error and cannot build text at that moment.
std::string HeldSignalNote(const std::string& path, const char* signal_name) {
  return std::string("\r\nkelvaro: ") + signal_name + ": the update of the drive at " + path +
         " goes on; the program stops once the drive at " + path +
         " is back in its normal firmware.\n";
}

void NoticeStoppedBySignal(int signal, const std::string& path) {
  ErrorLine("kelvaro: stopped by " + SignalName(signal) + " after the drive at " + path +
            "; no further drive is started.");
}

void NoticeLeftInKernel(const std::string& path) {
  ErrorLine("The drive at " + path +
            " is left in its boot firmware; running kelvaro again resumes the update.");
}

// Looks the number up in the stop signal table; a number outside it reads "signal " followed by
// the number.
std::string SignalName(int signal) {
  for (int i = 0; i < kStopSignalCount; ++i) {
    if (kStopSignalNumbers[i] == signal) return kStopSignalNames[i];
  }
  return "signal " + std::to_string(signal);
}

}  // namespace kelvaro::linux_edition
