/*
 * Implements LinuxApi with C library and kernel calls. Failures come back as negative errno
 * values, output is flushed on every write, and power and mount facts are read from /sys and
 * /proc. Stop signals go through file-scope state: HoldStopSignals copies the notes and installs
 * OnStopSignal, and the handler records the first signal and writes its prepared note.
 * HeldStopSignal reports that signal, and ReleaseStopSignals puts back the saved actions.
 */
#include "linux/real/real_linux_api.h"

#include <dirent.h>
#include <fcntl.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>

#include "linux/trace_file.h"

namespace kelvaro::linux_edition {
namespace {

// Kept in the order of kStopSignalNumbers, which the static_assert checks, so an index means the
// same signal on both sides.
constexpr std::array<int, kStopSignalCount> kSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};
static_assert(SIGINT == kStopSignalNumbers[0] && SIGTERM == kStopSignalNumbers[1] &&
              SIGHUP == kStopSignalNumbers[2] && SIGQUIT == kStopSignalNumbers[3] &&
              SIGTSTP == kStopSignalNumbers[4] && SIGPIPE == kSigPipe);

// What the signal handler reads: set before the handler is installed, never
// changed while it is.
constexpr std::size_t kNoteSize = 1024;
// Fixed buffers, because the handler may only use memory prepared in advance; a note longer than
// kNoteSize is cut there.
char gNotes[kStopSignalCount][kNoteSize];
std::size_t gNoteLengths[kStopSignalCount];
// The first stop signal that arrived while they were held.
volatile std::sig_atomic_t gHeldSignal = 0;
// The actions in force before holding began, which ReleaseStopSignals restores.
struct sigaction gDefaults[kStopSignalCount];
bool gHolding = false;

// Only the first signal is kept and announced, and later ones do nothing while held. None of them
// ends the program here; that is left to whoever polls HeldStopSignal.
void OnStopSignal(int signal) {
  if (gHeldSignal != 0) return;
  gHeldSignal = signal;
  for (int i = 0; i < kStopSignalCount; ++i) {
    if (kSignals[i] != signal) continue;
    // write() is safe in a signal handler; the note was laid out beforehand.
    const ssize_t ignored = ::write(STDERR_FILENO, gNotes[i], gNoteLengths[i]);
    (void)ignored;
  }
}

// Flushes on every call, so text appears in order with the other stream and before any wait that
// follows.
void WriteAll(std::FILE* stream, const char* bytes, std::size_t length) {
  // A closed pipe (EPIPE, SIGPIPE ignored) or a full disk loses the text;
  // the update goes on.
  std::fwrite(bytes, 1, length, stream);
  std::fflush(stream);
}

// Only the first line is kept, without its newline; a missing or unreadable file gives "".
std::string ReadSmallFile(const std::string& path) {
  std::ifstream in(path);
  std::string text;
  std::getline(in, text);
  return text;
}

}  // namespace

void RealLinuxApi::WriteStdout(const char* bytes, std::size_t length) {
  // The progress line and the questions must show before the next wait.
  WriteAll(stdout, bytes, length);
}

void RealLinuxApi::WriteStderr(const char* bytes, std::size_t length) {
  WriteAll(stderr, bytes, length);
}

bool RealLinuxApi::StdoutIsTerminal() {
  return ::isatty(STDOUT_FILENO) == 1;
}

bool RealLinuxApi::StderrIsTerminal() {
  return ::isatty(STDERR_FILENO) == 1;
}

const char* RealLinuxApi::GetEnv(const char* name) {
  return std::getenv(name);
}

bool RealLinuxApi::StdinIsTerminal() {
  return ::isatty(STDIN_FILENO) == 1;
}

bool RealLinuxApi::ReadTerminalLine(std::string& line) {
  return static_cast<bool>(std::getline(std::cin, line));
}

int RealLinuxApi::Open(const char* path, unsigned flags) {
  // O_CLOEXEC is always added, so a program this one starts does not inherit the descriptor; a
  // failed open returns the negative errno.
  int f = (flags & kOpenReadWrite) != 0 ? O_RDWR : O_RDONLY;
  if ((flags & kOpenNonBlock) != 0) f |= O_NONBLOCK;
  if ((flags & kOpenExclusive) != 0) f |= O_EXCL;
  const int fd = ::open(path, f | O_CLOEXEC);
  return fd >= 0 ? fd : -errno;
}

void RealLinuxApi::Close(int fd) {
  ::close(fd);
}

int RealLinuxApi::FileSize(int fd, std::uint64_t* size) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return -errno;
  // A descriptor that is not a regular file, such as a FIFO, is refused with -EINVAL instead of
  // reporting a size.
  if (!S_ISREG(st.st_mode)) return -EINVAL;
  *size = static_cast<std::uint64_t>(st.st_size);
  return 0;
}

long RealLinuxApi::Read(int fd, void* buffer, std::size_t bytes) {
  // A read cut short by a signal is tried again; the count returned may be less than bytes.
  for (;;) {
    const ssize_t n = ::read(fd, buffer, bytes);
    if (n >= 0) return static_cast<long>(n);
    if (errno != EINTR) return -errno;
  }
}

int RealLinuxApi::SgIo(int fd, SgIoRecord& record) {
  sg_io_hdr_t hdr{};
  hdr.interface_id = 'S';
  switch (record.dxfer_direction) {
    case kSgDxferToDev:
      hdr.dxfer_direction = SG_DXFER_TO_DEV;
      break;
    case kSgDxferFromDev:
      hdr.dxfer_direction = SG_DXFER_FROM_DEV;
      break;
    default:
      hdr.dxfer_direction = SG_DXFER_NONE;
      break;
  }
  hdr.cmd_len = record.cmd_len;
  hdr.mx_sb_len = record.mx_sb_len;
  hdr.dxfer_len = record.dxfer_len;
  hdr.dxferp = record.dxferp;
  hdr.cmdp = const_cast<unsigned char*>(record.cmdp);
  hdr.sbp = record.sbp;
  hdr.timeout = record.timeout;
  // When the ioctl fails, the record's output fields keep their old values and only -errno says
  // what happened.
  if (::ioctl(fd, SG_IO, &hdr) != 0) return -errno;
  record.status = hdr.status;
  record.sb_len_wr = hdr.sb_len_wr;
  record.host_status = hdr.host_status;
  record.driver_status = hdr.driver_status;
  record.resid = hdr.resid;
  record.duration = hdr.duration;
  return 0;
}

std::string RealLinuxApi::ReadMounts() {
  std::ifstream in("/proc/self/mounts");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

namespace {

NodeInfo InfoOf(const struct stat& st) {
  NodeInfo info;
  if (S_ISBLK(st.st_mode)) {
    info.kind = NodeKind::kBlockDevice;
  } else if (S_ISCHR(st.st_mode)) {
    info.kind = NodeKind::kCharDevice;
  } else if (S_ISFIFO(st.st_mode)) {
    info.kind = NodeKind::kFifo;
  } else if (S_ISREG(st.st_mode)) {
    info.kind = NodeKind::kRegularFile;
  } else if (S_ISDIR(st.st_mode)) {
    info.kind = NodeKind::kDirectory;
  } else {
    info.kind = NodeKind::kOther;
  }
  if (info.kind == NodeKind::kBlockDevice || info.kind == NodeKind::kCharDevice) {
    info.major = major(st.st_rdev);
    info.minor = minor(st.st_rdev);
  }
  return info;
}

}  // namespace

NodeInfo RealLinuxApi::StatNode(const char* path) {
  char resolved[PATH_MAX];
  struct stat st {};
  // realpath follows links first, so a name like /dev/cdrom is judged by the node it leads to, and
  // that node's path is kept in resolved.
  if (::realpath(path, resolved) == nullptr || ::stat(resolved, &st) != 0) {
    NodeInfo missing;
    missing.error = errno;
    return missing;
  }
  NodeInfo info = InfoOf(st);
  info.resolved = resolved;
  return info;
}

NodeInfo RealLinuxApi::StatDescriptor(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    NodeInfo missing;
    missing.error = errno;
    return missing;
  }
  return InfoOf(st);
}

std::string RealLinuxApi::CurrentFolder() {
  char folder[PATH_MAX];
  return ::getcwd(folder, sizeof folder) != nullptr ? folder : ".";
}

PowerState RealLinuxApi::ReadPower() {
  // Each supply is a folder with its type ("Mains", "USB", "Battery"), and
  // "online" for a charger or "capacity" (percent) and "status" for a
  // battery.
  PowerState power;
  const std::string root = "/sys/class/power_supply";
  DIR* dir = ::opendir(root.c_str());
  if (dir == nullptr) return power;
  bool mains_seen = false;
  bool mains_online = false;
  bool charging = false;
  int batteries = 0;
  int percent_sum = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const std::string folder = root + "/" + entry->d_name;
    const std::string type = ReadSmallFile(folder + "/type");
    if (type == "Mains" || type == "USB") {
      mains_seen = true;
      mains_online = mains_online || ReadSmallFile(folder + "/online") == "1";
    } else if (type == "Battery") {
      const std::string capacity = ReadSmallFile(folder + "/capacity");
      // A battery without a capacity reading does not count toward the average.
      if (capacity.empty()) continue;
      ++batteries;
      percent_sum += std::atoi(capacity.c_str());
      const std::string status = ReadSmallFile(folder + "/status");
      charging = charging || status == "Charging" || status == "Full";
    }
  }
  ::closedir(dir);
  // With no usable battery, the default PowerState comes back unchanged. Otherwise percent is the
  // integer mean (45 and 80 give 62), and a mains or USB supply that exists decides on_mains, so
  // an offline one means battery power even while a battery reports Charging.
  if (batteries > 0) {
    power.has_battery = true;
    power.percent = percent_sum / batteries;
    // Without a mains supply of its own, a charging battery tells.
    power.on_mains = mains_seen ? mains_online : charging;
  }
  return power;
}

std::FILE* RealLinuxApi::OpenTrace(const char* path, const char* mark, std::string& why) {
  return OpenTraceFile(path, mark, why);
}

void RealLinuxApi::HoldStopSignals(const std::array<std::string, kStopSignalCount>& notes) {
  // A second hold while already holding changes nothing, not even the notes, so gDefaults keeps
  // the actions from before the first hold.
  if (gHolding) return;
  for (int i = 0; i < kStopSignalCount; ++i) {
    gNoteLengths[i] = std::min(notes[i].size(), kNoteSize);
    std::memcpy(gNotes[i], notes[i].data(), gNoteLengths[i]);
  }
  // Cleared on each hold but not on release, so HeldStopSignal still reports the signal after
  // ReleaseStopSignals.
  gHeldSignal = 0;
  // SA_RESTART: a read of the terminal or a sleep goes on after the note.
  // The SG_IO of a /dev/sr node waits for its command without being
  // interrupted, so no command is cut off or sent again.
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  action.sa_flags = SA_RESTART;
  // Every signal is blocked while the handler runs, so two stop signals cannot both pass its first
  // check.
  sigfillset(&action.sa_mask);
  for (int i = 0; i < kStopSignalCount; ++i) ::sigaction(kSignals[i], &action, &gDefaults[i]);
  gHolding = true;
}

void RealLinuxApi::ReleaseStopSignals() {
  if (!gHolding) return;
  for (int i = 0; i < kStopSignalCount; ++i) ::sigaction(kSignals[i], &gDefaults[i], nullptr);
  gHolding = false;
}

int RealLinuxApi::HeldStopSignal() {
  return gHeldSignal;
}

void RealLinuxApi::IgnoreBrokenPipe() {
  // A write to a closed pipe then fails with EPIPE instead of ending the program, and WriteAll
  // drops that text.
  std::signal(SIGPIPE, SIG_IGN);
}

std::uint64_t RealLinuxApi::MonotonicMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
         static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

void RealLinuxApi::SleepMs(std::uint32_t ms) {
  // The time is split into seconds and nanoseconds, so 1500 ms becomes 1 s and 500000000 ns.
  // nanosleep writes the time left back into ts, so a signal only pauses the sleep.
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

}  // namespace kelvaro::linux_edition
