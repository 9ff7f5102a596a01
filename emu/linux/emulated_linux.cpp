#include "emu/linux/emulated_linux.h"

#include <algorithm>
#include <cstring>

#include "emu/linux/raw_io_rule.h"

namespace kelvaro::emu {

using namespace linux_edition;

namespace {

constexpr char kNodePrefix[] = "/dev/sr";

// The node number of "/dev/srN", or -1.
int NodeOf(const std::string& path) {
  const std::size_t prefix = sizeof kNodePrefix - 1;
  if (path.size() <= prefix || path.size() > prefix + 2 || path.rfind(kNodePrefix, 0) != 0 ||
      path.find_first_not_of("0123456789", prefix) != std::string::npos ||
      (path.size() == prefix + 2 && path[prefix] == '0')) {
    return -1;
  }
  return std::stoi(path.substr(prefix));
}

DataDir DirOf(int direction) {
  switch (direction) {
    case kSgDxferFromDev:
      return DataDir::kIn;
    case kSgDxferToDev:
      return DataDir::kOut;
    default:
      return DataDir::kNone;
  }
}

}  // namespace

EmulatedLinux::EmulatedLinux(const Scenario& scenario, VirtualClock& clock, RunRecord& record,
                             DriveSet& drives)
    : scenario_(scenario), clock_(clock), record_(record), drives_(drives) {}

void EmulatedLinux::WriteStdout(const char* bytes, std::size_t length) {
  record_.console.append(bytes, length);
  if (listener_ != nullptr) listener_->Console(bytes, length);
}

const char* EmulatedLinux::GetEnv(const char* name) {
  if (std::strcmp(name, "LANG") == 0) return scenario_.linux_pc.locale.c_str();
  return nullptr;
}

const char* TypedAnswer(int answer) {
  switch (answer) {
    case 6:
      return "y";
    case 7:
      return "n";
    case 1:
      return "ok";
    default:
      return "cancel";
  }
}

bool EmulatedLinux::StdinIsTerminal() {
  return scenario_.linux_pc.terminal;
}

bool EmulatedLinux::ReadTerminalLine(std::string& line) {
  if (!scenario_.linux_pc.terminal) return false;
  if (next_answer_ >= scenario_.answers.size()) {
    record_.answers_exhausted = true;
    return false;  // the person typed Ctrl-D
  }
  ++record_.terminal_answers;
  line = TypedAnswer(scenario_.answers[next_answer_++]);
  return true;
}

int EmulatedLinux::Open(const char* path, unsigned flags) {
  const std::string name = path;
  const int node = NodeOf(name);
  if (node >= 0) {
    AttachedDrive* drive = drives_.AtSr(node);
    if (drive == nullptr) return -kErrNoEnt;
    if (!scenario_.linux_pc.node_access) return -kErrAccess;
    // A mounted drive, or one another program holds, refuses an exclusive open.
    if ((flags & kOpenExclusive) != 0 && (drive->spec->busy || !drive->spec->mounted.empty())) {
      return -kErrBusy;
    }
    objects_.emplace(next_fd_, NodeObject{node});
    return next_fd_++;
  }
  // The current directory holds plain names only; names are case-sensitive.
  if (name.find('/') != std::string::npos) return -kErrNoEnt;
  const auto it = scenario_.files.find(name);
  if (it == scenario_.files.end()) return -kErrNoEnt;
  if ((flags & kOpenReadWrite) != 0) return -kErrAccess;  // the firmware files are read-only
  std::size_t read_error_at = it->second.size() + 1;
  if (const auto e = scenario_.read_errors.find(name); e != scenario_.read_errors.end()) {
    read_error_at = e->second;
  }
  objects_.emplace(next_fd_, FileObject{&it->second, 0, read_error_at});
  return next_fd_++;
}

void EmulatedLinux::Close(int fd) {
  objects_.erase(fd);
}

int EmulatedLinux::FileSize(int fd, std::uint64_t* size) {
  const auto it = objects_.find(fd);
  if (it == objects_.end()) return -9;  // EBADF
  const FileObject* f = std::get_if<FileObject>(&it->second);
  if (f == nullptr) return -22;  // EINVAL: a node has no file size here
  *size = f->content->size();
  return 0;
}

long EmulatedLinux::Read(int fd, void* buffer, std::size_t bytes) {
  const auto it = objects_.find(fd);
  if (it == objects_.end()) return -9;
  FileObject* f = std::get_if<FileObject>(&it->second);
  if (f == nullptr) return -22;
  if (f->position >= f->read_error_at) return -kErrIo;
  std::size_t n = std::min(bytes, f->content->size() - f->position);
  // The bytes before the bad spot are delivered; the read that starts on it fails.
  n = std::min(n, f->read_error_at - f->position);
  if (n != 0) std::memcpy(buffer, f->content->data() + f->position, n);
  f->position += n;
  return static_cast<long>(n);
}

int EmulatedLinux::SgIo(int fd, SgIoRecord& r) {
  const auto it = objects_.find(fd);
  if (it == objects_.end()) return -9;
  const NodeObject* node = std::get_if<NodeObject>(&it->second);
  if (node == nullptr) return -25;  // ENOTTY: SG_IO on a plain file
  if (r.cmdp == nullptr || r.cmd_len == 0 || r.cmd_len > 16) return -22;
  if (r.dxfer_direction != kSgDxferNone && r.dxfer_len != 0 && r.dxferp == nullptr) return -22;
  if (!scenario_.linux_pc.rawio && !AllowedWithoutRawIo(r.cmdp[0])) return -kErrPerm;

  AttachedDrive* drive = drives_.AtSr(node->node);
  const DataDir dir = DirOf(r.dxfer_direction);
  const std::uint32_t length = dir == DataDir::kNone ? 0 : r.dxfer_len;
  const std::uint64_t start = clock_.now();
  const CommandReply reply = drives_.Execute(*drive, "sgio", r.cmdp, r.cmd_len, dir,
                                             static_cast<std::uint8_t*>(r.dxferp), length);
  drives_.LastCommand().timeout_ms = r.timeout;
  r.status = 0;
  r.sb_len_wr = 0;
  r.host_status = kDidOk;
  r.driver_status = 0;
  r.resid = 0;

  if (reply.status == CommandReply::Status::kTimeout || reply.duration_ms > r.timeout) {
    // The kernel aborts the command once its time-out has passed.
    drives_.LastCommand().status = "timeout";
    drives_.LastCommand().sense.reset();
    clock_.AdvanceTo(start + r.timeout);
    r.host_status = kDidTimeOut;
    r.driver_status = kDriverTimeout;
    r.duration = r.timeout;
    return 0;
  }
  clock_.AdvanceTo(start + reply.duration_ms);
  r.duration = static_cast<std::uint32_t>(reply.duration_ms);
  if (dir == DataDir::kIn) r.resid = static_cast<std::int32_t>(length - reply.transferred);
  if (reply.status == CommandReply::Status::kCheckCondition) {
    r.status = 0x02;
    r.driver_status = kDriverSense;
    r.sb_len_wr = static_cast<std::uint8_t>(std::min<std::size_t>(r.mx_sb_len, reply.sense.size()));
    if (r.sbp != nullptr) std::memcpy(r.sbp, reply.sense.data(), r.sb_len_wr);
  }
  return 0;
}

std::string EmulatedLinux::ReadMounts() {
  std::string table = "proc /proc proc rw,nosuid,nodev,noexec,relatime 0 0\n";
  for (const DriveSpec& d : scenario_.drives) {
    if (d.at.kind == DriveAddress::Kind::kSr && !d.mounted.empty()) {
      table += d.at.text + " " + d.mounted + " iso9660 ro,nosuid,nodev,relatime 0 0\n";
    }
  }
  return table;
}

std::uint64_t EmulatedLinux::MonotonicMs() {
  return clock_.Read();
}

void EmulatedLinux::SleepMs(std::uint32_t ms) {
  clock_.Advance(ms);
}

}  // namespace kelvaro::emu
