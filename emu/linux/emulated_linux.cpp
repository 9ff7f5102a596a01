/*
 * Emulates the Linux machine a scenario describes for the program under test. It answers file
 * lookups, opens, reads and SG_IO requests from the scenario's nodes, files and attached drives,
 * and records console and error output in the run record. Open hands out descriptors from next_fd_
 * into objects_, each holding a drive node, a firmware file with its read position, or some other
 * object, and later calls act on whichever kind a descriptor holds. Each SG_IO goes to the drive
 * set and moves the virtual clock by the command's duration or by the host time-out, after which
 * the interrupt trigger may deliver a signal.
 */
#include "emu/linux/emulated_linux.h"

#include <algorithm>
#include <cstring>

#include "emu/linux/raw_io_rule.h"
#include "linux/trace_file.h"

namespace kelvaro::emu {

using namespace linux_edition;

namespace {

constexpr char kNodePrefix[] = "/dev/sr";
constexpr unsigned kScsiCdromMajor = 11;
constexpr unsigned kMemoryMajor = 1;  // /dev/null is 1:3, /dev/zero 1:5
constexpr int kErrNotTty = 25;        // ENOTTY: SG_IO on what is no SCSI device
constexpr int kErrBadFd = 9;
constexpr int kLinkHops = 40;  // as the kernel, before ELOOP

// The node number of "/dev/srN", or -1.
int NodeOf(const std::string& path) {
  // The length of "/dev/sr" without its terminating zero.
  const std::size_t prefix = sizeof kNodePrefix - 1;
  // Accepts one or two digits with no leading zero: "/dev/sr0" gives 0 and "/dev/sr12" gives 12,
  // while "/dev/sr01", "/dev/sr" and "/dev/sr123" give -1.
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
    // Any other direction value, the no-data one included, carries no data.
    default:
      return DataDir::kNone;
  }
}

NodeInfo Device(NodeKind kind, unsigned major, unsigned minor, const std::string& path) {
  NodeInfo info;
  info.kind = kind;
  info.major = major;
  info.minor = minor;
  info.resolved = path;
  return info;
}

NodeInfo Missing(int error) {
  NodeInfo info;
  info.error = error;
  return info;
}

int SignalNumber(const std::string& name) {
  for (int i = 0; i < kStopSignalCount; ++i) {
    if (name == kStopSignalNames[i]) return kStopSignalNumbers[i];
  }
  // An unknown name gives 0.
  return name == "SIGPIPE" ? kSigPipe : 0;
}

}  // namespace

EmulatedLinux::EmulatedLinux(const Scenario& scenario, VirtualClock& clock, RunRecord& record,
                             DriveSet& drives)
    : scenario_(scenario),
      clock_(clock),
      record_(record),
      drives_(drives),
      interrupt_(scenario.interrupt) {
  // linux_run is created here, so the write methods use it without checking it.
  record_.linux_run.emplace();
}

void EmulatedLinux::WriteStdout(const char* bytes, std::size_t length) {
  if (stdout_closed_) {
    // The reader of the pipe has gone: the write fails with EPIPE, or the
    // program ends by SIGPIPE unless it ignores it.
    if (!broken_pipe_ignored_) {
      throw ProgramEnded(128 + kSigPipe, "ended by SIGPIPE: it wrote to a closed pipe");
    }
    return;
  }
  // Standard output feeds both the console record and the terminal record, which standard error
  // also feeds, so the terminal shows the two interleaved.
  record_.console.append(bytes, length);
  record_.linux_run->terminal.append(bytes, length);
  if (listener_ != nullptr) listener_->Console(bytes, length);
}

void EmulatedLinux::WriteStderr(const char* bytes, std::size_t length) {
  record_.linux_run->stderr_bytes.append(bytes, length);
  record_.linux_run->terminal.append(bytes, length);
  if (listener_ != nullptr) listener_->Errors(bytes, length);
}

bool EmulatedLinux::StdoutIsTerminal() {
  return scenario_.linux_pc.stdout_terminal;
}

bool EmulatedLinux::StderrIsTerminal() {
  return scenario_.linux_pc.stderr_terminal;
}

const char* EmulatedLinux::GetEnv(const char* name) {
  if (std::strcmp(name, "LANG") == 0) return scenario_.linux_pc.locale.c_str();
  return nullptr;
}

// Codes 6, 7 and 1 are typed as "y", "n" and "ok"; any other code types "cancel".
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
  // Without a terminal the read fails at once and no answer is used up.
  if (!scenario_.linux_pc.terminal) return false;
  if (next_answer_ >= scenario_.answers.size()) {
    record_.answers_exhausted = true;
    return false;  // the person typed Ctrl-D
  }
  ++record_.terminal_answers;
  // Answers are used in the scenario's order, one per line read.
  line = TypedAnswer(scenario_.answers[next_answer_++]);
  return true;
}

NodeInfo EmulatedLinux::Look(const std::string& asked, std::string* file_name) const {
  const LinuxSpec& lx = scenario_.linux_pc;
  std::string path = asked;
  if (path.empty()) return Missing(kErrNoEnt);
  // A plain name is a file of the current directory.
  if (path[0] != '/') path = lx.cwd + "/" + path;
  // A link is followed by replacing the path and looking again, at most 40 times.
  for (int hop = 0; hop < kLinkHops; ++hop) {
    if (const auto it = lx.nodes.find(path); it != lx.nodes.end()) {
      switch (it->second.kind) {
        case NodeSpecKind::kLink:
          path = it->second.target;
          continue;
        case NodeSpecKind::kFifo:
          return Device(NodeKind::kFifo, 0, 0, path);
        case NodeSpecKind::kDirectory:
          return Device(NodeKind::kDirectory, 0, 0, path);
        case NodeSpecKind::kRegularFile:
          return Device(NodeKind::kRegularFile, 0, 0, path);
      }
    }
    // Scenario nodes are checked before drive nodes, so a node entry can hide a /dev/srN path.
    if (const int node = NodeOf(path); node >= 0) {
      // A well-formed /dev/srN with no drive attached there is missing.
      if (drives_.AtSr(node) == nullptr) return Missing(kErrNoEnt);
      return Device(NodeKind::kBlockDevice, kScsiCdromMajor, static_cast<unsigned>(node), path);
    }
    if (path == "/dev/null") return Device(NodeKind::kCharDevice, kMemoryMajor, 3, path);
    if (path == "/dev/zero") return Device(NodeKind::kCharDevice, kMemoryMajor, 5, path);
    const std::string folder = lx.cwd + "/";
    // Only names directly inside the current folder can be scenario files; "sub/fw.bin" under it
    // is missing.
    if (path.rfind(folder, 0) == 0 && path.find('/', folder.size()) == std::string::npos) {
      const std::string name = path.substr(folder.size());
      if (file_name != nullptr) *file_name = name;
      if (const auto s = lx.special_files.find(name); s != lx.special_files.end()) {
        switch (s->second) {
          case SpecialFile::kFifo:
            return Device(NodeKind::kFifo, 0, 0, path);
          case SpecialFile::kDirectory:
            return Device(NodeKind::kDirectory, 0, 0, path);
          // An unreadable special file still looks like a regular file here; the refusal comes at
          // Open.
          case SpecialFile::kUnreadable:
            break;
        }
      }
      if (scenario_.files.count(name) != 0 || lx.special_files.count(name) != 0) {
        return Device(NodeKind::kRegularFile, 0, 0, path);
      }
    }
    return Missing(kErrNoEnt);
  }
  // Running out of hops means the links form a loop.
  return Missing(40);  // ELOOP
}

int EmulatedLinux::Open(const char* path, unsigned flags) {
  std::string file_name;
  const NodeInfo info = Look(path, &file_name);
  // Lookup errors come back as negative errno values.
  if (info.kind == NodeKind::kMissing) return -info.error;
  if (info.kind == NodeKind::kBlockDevice) {
    AttachedDrive* drive = drives_.AtSr(static_cast<int>(info.minor));
    // Without node access an existing drive node refuses with EACCES, and this is checked before
    // it is busy.
    if (!scenario_.linux_pc.node_access) return -kErrAccess;
    // A mounted drive, or one another program holds, refuses an exclusive open.
    if ((flags & kOpenExclusive) != 0 && (drive->spec->busy || !drive->spec->mounted.empty())) {
      return -kErrBusy;
    }
    objects_.emplace(next_fd_, NodeObject{static_cast<int>(info.minor)});
    return next_fd_++;
  }
  // A blocking open of a FIFO that is not read-write never returns, so the run ends here.
  if (info.kind == NodeKind::kFifo && (flags & kOpenNonBlock) == 0 &&
      (flags & kOpenReadWrite) == 0) {
    throw ProgramEnded(-1, "the program waits for ever opening the FIFO " + info.resolved +
                               ": nobody writes to it");
  }
  const auto special = scenario_.linux_pc.special_files.find(file_name);
  if (special != scenario_.linux_pc.special_files.end() &&
      special->second == SpecialFile::kUnreadable) {
    return -kErrAccess;
  }
  const auto it = scenario_.files.find(file_name);
  if (info.kind == NodeKind::kRegularFile && it != scenario_.files.end()) {
    if ((flags & kOpenReadWrite) != 0) return -kErrAccess;  // the firmware files are read-only
    // With no read error set, the bad spot lies one past the end, so reads never reach it.
    std::size_t read_error_at = it->second.size() + 1;
    if (const auto e = scenario_.read_errors.find(file_name); e != scenario_.read_errors.end()) {
      read_error_at = e->second;
    }
    objects_.emplace(next_fd_, FileObject{&it->second, 0, read_error_at});
    return next_fd_++;
  }
  // FIFOs opened without blocking, folders and /dev/null or /dev/zero become objects that cannot
  // be read or sent SG_IO.
  objects_.emplace(next_fd_, OtherObject{info.resolved, info});
  return next_fd_++;
}

void EmulatedLinux::Close(int fd) {
  objects_.erase(fd);
}

int EmulatedLinux::FileSize(int fd, std::uint64_t* size) {
  const auto it = objects_.find(fd);
  if (it == objects_.end()) return -kErrBadFd;
  const FileObject* f = std::get_if<FileObject>(&it->second);
  if (f == nullptr) return -kErrInval;  // a node, a FIFO, a folder: no file to read whole
  *size = f->content->size();
  return 0;
}

long EmulatedLinux::Read(int fd, void* buffer, std::size_t bytes) {
  const auto it = objects_.find(fd);
  if (it == objects_.end()) return -kErrBadFd;
  FileObject* f = std::get_if<FileObject>(&it->second);
  if (f == nullptr) return -kErrInval;
  // A 100-byte file with its read error at 40 gives 40 bytes for a 64-byte read, then EIO on the
  // next read; at end of file a read gives 0.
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
  if (it == objects_.end()) return -kErrBadFd;
  if (const OtherObject* other = std::get_if<OtherObject>(&it->second)) {
    // No SCSI device answers: the request reached something that is no drive.
    record_.linux_run->sgio_elsewhere.push_back(other->path);
    return -kErrNotTty;
  }
  const NodeObject* node = std::get_if<NodeObject>(&it->second);
  if (node == nullptr) return -kErrNotTty;  // SG_IO on a plain file
  // The CDB must be 1 to 16 bytes, and a transfer with a length needs a buffer.
  if (r.cmdp == nullptr || r.cmd_len == 0 || r.cmd_len > 16) return -kErrInval;
  if (r.dxfer_direction != kSgDxferNone && r.dxfer_len != 0 && r.dxferp == nullptr) {
    return -kErrInval;
  }
  // Without raw I/O, only opcodes that AllowedWithoutRawIo accepts go on; others fail with EPERM
  // before reaching the drive.
  if (!scenario_.linux_pc.rawio && !AllowedWithoutRawIo(r.cmdp[0])) return -kErrPerm;

  AttachedDrive* drive = drives_.AtSr(node->node);
  const DataDir dir = DirOf(r.dxfer_direction);
  // A no-data direction sends length 0 to the drive, whatever dxfer_len says.
  const std::uint32_t length = dir == DataDir::kNone ? 0 : r.dxfer_len;
  const std::uint64_t start = clock_.now();
  const CommandReply reply = drives_.Execute(*drive, "sgio", r.cmdp, r.cmd_len, dir,
                                             static_cast<std::uint8_t*>(r.dxferp), length);
  // The host's time-out is stored on the drive set's record of this command.
  drives_.LastCommand().timeout_ms = r.timeout;
  r.status = 0;
  r.sb_len_wr = 0;
  r.host_status = kDidOk;
  r.driver_status = 0;
  r.resid = 0;

  // A reply slower than the time-out counts as timed out too: with a 5000 ms time-out and a 7000
  // ms reply, the clock moves 5000 ms and the record shows a time-out with no sense.
  if (reply.status == CommandReply::Status::kTimeout || reply.duration_ms > r.timeout) {
    // The kernel aborts the command once its time-out has passed.
    drives_.LastCommand().status = "timeout";
    drives_.LastCommand().sense.reset();
    clock_.AdvanceTo(start + r.timeout);
    r.host_status = kDidTimeOut;
    r.driver_status = kDriverTimeout;
    r.duration = r.timeout;
  } else {
    clock_.AdvanceTo(start + reply.duration_ms);
    r.duration = static_cast<std::uint32_t>(reply.duration_ms);
    // resid is the shortfall of a data-in transfer: 2048 bytes asked for and 512 transferred give
    // 1536.
    if (dir == DataDir::kIn) r.resid = static_cast<std::int32_t>(length - reply.transferred);
    if (reply.status == CommandReply::Status::kCheckCondition) {
      r.status = 0x02;
      r.driver_status = kDriverSense;
      // The sense written is cut to the caller's sense buffer size.
      r.sb_len_wr =
          static_cast<std::uint8_t>(std::min<std::size_t>(r.mx_sb_len, reply.sense.size()));
      if (r.sbp != nullptr) std::memcpy(r.sbp, reply.sense.data(), r.sb_len_wr);
    }
  }
  // The command has reached the drive: a signal the scenario sends now
  // finds the program waiting for this request to come back.
  if (interrupt_.After(r.cmdp, r.cmd_len)) Deliver(interrupt_.spec()->what);
  // SG_IO itself succeeds even when the command failed; the outcome is in the status fields.
  return 0;
}

void EmulatedLinux::Deliver(const std::string& what) {
  const int signal = SignalNumber(what);
  if (signal == kSigPipe) {
    stdout_closed_ = true;  // SIGPIPE comes with the next write
    return;
  }
  // Outside a held section any other signal ends the program at once, with exit status 128 plus
  // the signal number.
  if (!holding_) {
    throw ProgramEnded(128 + signal, what == "SIGTSTP" ? "stopped by SIGTSTP, and never continued"
                                                       : "ended by " + what);
  }
  // While holding, only the first signal is kept and announced; later ones are dropped.
  if (held_signal_ != 0) return;
  held_signal_ = signal;
  for (int i = 0; i < kStopSignalCount; ++i) {
    // The note written is the one given to HoldStopSignals for that stop signal.
    if (kStopSignalNumbers[i] == signal) WriteStderr(notes_[i].data(), notes_[i].size());
  }
}

std::string EmulatedLinux::ReadMounts() {
  // After the fixed proc line, only drives addressed as /dev/srN with a mount point are listed.
  std::string table = "proc /proc proc rw,nosuid,nodev,noexec,relatime 0 0\n";
  for (const DriveSpec& d : scenario_.drives) {
    if (d.at.kind == DriveAddress::Kind::kSr && !d.mounted.empty()) {
      table += d.at.text + " " + d.mounted + " iso9660 ro,nosuid,nodev,relatime 0 0\n";
    }
  }
  return table;
}

NodeInfo EmulatedLinux::StatNode(const char* path) {
  return Look(path, nullptr);
}

NodeInfo EmulatedLinux::StatDescriptor(int fd) {
  const auto it = objects_.find(fd);
  if (it == objects_.end()) return Missing(kErrBadFd);
  if (const NodeObject* node = std::get_if<NodeObject>(&it->second)) {
    // A drive descriptor reports its node numbers but no resolved path; an open firmware file
    // reports a regular file with no path.
    return Device(NodeKind::kBlockDevice, kScsiCdromMajor, static_cast<unsigned>(node->node), "");
  }
  if (const OtherObject* other = std::get_if<OtherObject>(&it->second)) return other->info;
  return Device(NodeKind::kRegularFile, 0, 0, "");
}

std::string EmulatedLinux::CurrentFolder() {
  return scenario_.linux_pc.cwd;
}

PowerState EmulatedLinux::ReadPower() {
  PowerState power;
  if (scenario_.battery) {
    power.has_battery = true;
    power.on_mains = scenario_.battery->ac;
    power.percent = scenario_.battery->percent;
  }
  return power;
}

std::FILE* EmulatedLinux::OpenTrace(const char* path, const char* mark, std::string& why) {
  // The trace is a file of the machine that runs the emulation.
  return OpenTraceFile(path, mark, why);
}

void EmulatedLinux::HoldStopSignals(const std::array<std::string, kStopSignalCount>& notes) {
  // A second hold while already holding keeps the first notes and any signal already held.
  if (holding_) return;
  holding_ = true;
  notes_ = notes;
  held_signal_ = 0;
}

void EmulatedLinux::ReleaseStopSignals() {
  // held_signal_ is kept, so HeldStopSignal still reports a signal caught while holding.
  holding_ = false;
}

int EmulatedLinux::HeldStopSignal() {
  return held_signal_;
}

void EmulatedLinux::IgnoreBrokenPipe() {
  broken_pipe_ignored_ = true;
}

std::uint64_t EmulatedLinux::MonotonicMs() {
  return clock_.Read();
}

void EmulatedLinux::SleepMs(std::uint32_t ms) {
  // Sleeping only moves the virtual clock that MonotonicMs reads; no real time passes.
  clock_.Advance(ms);
}

}  // namespace kelvaro::emu
