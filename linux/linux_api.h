// The Linux calls the Linux edition makes: files and device nodes, the SG_IO
// pass-through, the mount table, the terminal, the environment and the clock.
// Two implementations stand behind it: the real one over the C library and
// <scsi/sg.h> that the kelvaro binary ships with, and the emulated Linux of
// kelvaro-emu. The SG_IO record is this program's own spelling of the
// kernel's sg_io_hdr fields it uses.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace kelvaro::linux_edition {

// Open flags, translated by the backend into the C library's.
inline constexpr unsigned kOpenReadOnly = 0x0;
inline constexpr unsigned kOpenReadWrite = 0x1;
inline constexpr unsigned kOpenNonBlock = 0x2;   // a drive without a disc still opens
inline constexpr unsigned kOpenExclusive = 0x4;  // fails with EBUSY while mounted or held

// Error numbers the layer tells apart (the kernel's values).
inline constexpr int kErrPerm = 1;     // EPERM
inline constexpr int kErrNoEnt = 2;    // ENOENT
inline constexpr int kErrIo = 5;       // EIO
inline constexpr int kErrNoMem = 12;   // ENOMEM
inline constexpr int kErrAccess = 13;  // EACCES
inline constexpr int kErrBusy = 16;    // EBUSY
inline constexpr int kErrNoDev = 19;   // ENODEV
inline constexpr int kErrIsDir = 21;   // EISDIR
inline constexpr int kErrInval = 22;   // EINVAL: not a file that can be read whole
inline constexpr int kErrMFile = 24;   // EMFILE
inline constexpr int kErrNoSpc = 28;   // ENOSPC

// Data directions of an SG_IO request.
inline constexpr int kSgDxferNone = -1;
inline constexpr int kSgDxferToDev = -2;
inline constexpr int kSgDxferFromDev = -3;

// host_status and driver_status values the layer reads.
inline constexpr std::uint16_t kDidOk = 0x00;
inline constexpr std::uint16_t kDidTimeOut = 0x03;
inline constexpr std::uint16_t kDriverSense = 0x08;
inline constexpr std::uint16_t kDriverTimeout = 0x06;
inline constexpr std::uint16_t kDriverStatusMask = 0x07;

// The signals that end or stop a program from its terminal or by a kill:
// SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGTSTP, in this order, with their
// Linux numbers and names.
inline constexpr int kStopSignalCount = 5;
inline constexpr std::array<int, kStopSignalCount> kStopSignalNumbers = {2, 15, 1, 3, 20};
inline constexpr std::array<const char*, kStopSignalCount> kStopSignalNames = {
    "SIGINT", "SIGTERM", "SIGHUP", "SIGQUIT", "SIGTSTP"};
inline constexpr int kSigPipe = 13;

// What a path names once symbolic links are followed.
enum class NodeKind {
  kMissing,
  kBlockDevice,
  kCharDevice,
  kFifo,
  kRegularFile,
  kDirectory,
  kOther
};
struct NodeInfo {
  NodeKind kind = NodeKind::kMissing;
  unsigned major = 0;  // of a device
  unsigned minor = 0;
  std::string resolved;  // the path with every symbolic link followed
  int error = 0;         // why it could not be looked at (an error number), for kMissing
};

// The computer's power supply, as far as it reports one.
struct PowerState {
  bool has_battery = false;
  bool on_mains = true;  // a charger or mains supply is connected
  int percent = 100;     // the battery's charge
};

// One SG_IO request and its outcome.
struct SgIoRecord {
  // In.
  int dxfer_direction = kSgDxferNone;
  std::uint8_t cmd_len = 0;
  std::uint8_t mx_sb_len = 0;
  std::uint32_t dxfer_len = 0;
  void* dxferp = nullptr;
  const std::uint8_t* cmdp = nullptr;
  std::uint8_t* sbp = nullptr;
  std::uint32_t timeout = 0;  // ms
  // Out.
  std::uint8_t status = 0;  // SCSI status byte
  std::uint8_t sb_len_wr = 0;
  std::uint16_t host_status = 0;
  std::uint16_t driver_status = 0;
  std::int32_t resid = 0;
  std::uint32_t duration = 0;  // ms
};

class LinuxApi {
 public:
  virtual ~LinuxApi() = default;

  // Standard output, where the console lines go, and standard error, where
  // errors and warnings go; whether standard output is a terminal.
  virtual void WriteStdout(const char* bytes, std::size_t length) = 0;
  virtual void WriteStderr(const char* bytes, std::size_t length) = 0;
  virtual bool StdoutIsTerminal() = 0;
  virtual bool StderrIsTerminal() = 0;
  // An environment variable, or null.
  virtual const char* GetEnv(const char* name) = 0;

  // The person at the terminal: whether standard input is one, and the next
  // line typed there (without its line end); false at the end of input.
  virtual bool StdinIsTerminal() = 0;
  virtual bool ReadTerminalLine(std::string& line) = 0;

  // A file of the current directory or a device node: a descriptor, or minus
  // the error number.
  virtual int Open(const char* path, unsigned flags) = 0;
  virtual void Close(int fd) = 0;
  // The size of an open file (fstat); 0, or minus the error number.
  virtual int FileSize(int fd, std::uint64_t* size) = 0;
  // Bytes read, or minus the error number.
  virtual long Read(int fd, void* buffer, std::size_t bytes) = 0;
  // The SG_IO ioctl: 0 when the request was carried out (its outcome is in
  // the record), or minus the error number when it was not.
  virtual int SgIo(int fd, SgIoRecord& record) = 0;

  // The text of the mount table (/proc/self/mounts), empty when unreadable.
  virtual std::string ReadMounts() = 0;

  // What `path` is once symbolic links are followed (stat), and what an open
  // descriptor is (fstat; `resolved` stays empty).
  virtual NodeInfo StatNode(const char* path) = 0;
  virtual NodeInfo StatDescriptor(int fd) = 0;
  // The current directory, where the firmware files are read from.
  virtual std::string CurrentFolder() = 0;
  // The power supply (/sys/class/power_supply).
  virtual PowerState ReadPower() = 0;
  // Opens the command trace `path` for writing without following a symbolic
  // link or waiting on a FIFO, with mode 0600 when it is made; it is used
  // only when it is a regular file that is empty or begins with `mark`, and
  // only then emptied. Null when it is not used: `why` says what it is
  // instead, or stays empty when it could not be opened.
  virtual std::FILE* OpenTrace(const char* path, const char* mark, std::string& why) = 0;

  // Signals. From HoldStopSignals until ReleaseStopSignals a stop signal
  // (kStopSignalNumbers) does not end or stop the program: the first one is
  // noted, its text of `notes` (in the order of kStopSignalNumbers) written
  // to standard error at once, and the program goes on. Released, they act
  // as they normally do again.
  virtual void HoldStopSignals(const std::array<std::string, kStopSignalCount>& notes) = 0;
  virtual void ReleaseStopSignals() = 0;
  // The first stop signal noted while they were held, or 0.
  virtual int HeldStopSignal() = 0;
  // A write to a closed pipe fails (EPIPE) instead of ending the program.
  virtual void IgnoreBrokenPipe() = 0;

  // A monotonic millisecond clock, and a sleep on it.
  virtual std::uint64_t MonotonicMs() = 0;
  virtual void SleepMs(std::uint32_t ms) = 0;
};

}  // namespace kelvaro::linux_edition
