#include "tests/wine/sgio/sgio_drives.h"

#include <linux/cdrom.h>
#include <scsi/scsi.h>
#include <scsi/sg.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "emu/drive_set.h"
#include "emu/interrupt_trigger.h"
#include "emu/linux/raw_io_rule.h"
#include "emu/report/report_json.h"
#include "emu/run_record.h"
#include "emu/scenario/scenario.h"
#include "emu/scenario/scenario_parser.h"
#include "emu/virtual_clock.h"

namespace kelvaro::sgio {
namespace {

using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;
using emu::CommandReply;
using emu::DataDir;

// SCSI status of a failed command, and the sg driver's note that sense data
// came with it.
constexpr unsigned char kCheckCondition = 0x02;
constexpr unsigned short kDriverSense = 0x08;
// The sg driver's word for a command the host gave up on once its time-out
// had passed.
constexpr unsigned short kDidTimeOut = 0x03;
constexpr unsigned short kDriverTimeout = 0x06;

// The drives of one process, from the scenario file.
struct Bench {
  emu::Scenario scenario;
  // Real milliseconds since the drives were set up; emulated time on a Linux PC.
  emu::VirtualClock clock;
  emu::RunRecord record;
  std::unique_ptr<emu::DriveSet> drives;
  Clock::time_point started = Clock::now();
  std::FILE* log = nullptr;
  std::size_t logged = 0;
  bool ready = false;
  bool linux_pc = false;
  bool final_state_written = false;
  // The scenario's signal, and the one due once the current call is done.
  std::unique_ptr<emu::InterruptTrigger> interrupt;
  std::string due_signal;
};

std::mutex gLock;
Bench* gBench = nullptr;  // kept until the process ends

// Set while this thread works on the drives: the C library calls the work
// makes (the clock, files) then go to the C library itself, not back here.
thread_local bool gInside = false;

class Held {
 public:
  Held() : lock_(gLock) { gInside = true; }
  ~Held() { gInside = false; }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

 private:
  std::lock_guard<std::mutex> lock_;
};

void WriteLine(Bench& b, const Json& line) {
  if (b.log == nullptr) return;
  const std::string text = line.dump() + "\n";
  std::fwrite(text.data(), 1, text.size(), b.log);
  std::fflush(b.log);
}

Bench& TheBench() {
  if (gBench != nullptr) return *gBench;
  gBench = new Bench;
  Bench& b = *gBench;
  if (const char* log = std::getenv("KELVARO_SGIO_LOG"); log != nullptr && *log != '\0') {
    b.log = std::fopen(log, "wb");
  }
  try {
    const char* scenario = std::getenv("KELVARO_SGIO_SCENARIO");
    if (scenario == nullptr || *scenario == '\0') {
      throw std::runtime_error("KELVARO_SGIO_SCENARIO is not set");
    }
    b.scenario = emu::LoadScenarioFile(scenario);
    b.drives = std::make_unique<emu::DriveSet>(b.scenario, b.clock, b.record);
    b.linux_pc = b.scenario.os.is_linux;
    b.interrupt =
        std::make_unique<emu::InterruptTrigger>(b.linux_pc ? b.scenario.interrupt : std::nullopt);
    b.ready = true;
  } catch (const std::exception& e) {
    WriteLine(b, Json{{"error", std::string("scenario: ") + e.what()}});
    std::fprintf(stderr, "kelvaro-sgio: %s\n", e.what());
  }
  return b;
}

void CatchUp(Bench& b) {
  if (b.linux_pc) return;  // emulated time moves only with the program
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - b.started);
  b.clock.AdvanceTo(static_cast<std::uint64_t>(elapsed.count()));
}

void LogNewCommands(Bench& b) {
  while (b.logged < b.record.commands.size()) {
    emu::RunRecord one;
    one.commands.push_back(b.record.commands[b.logged++]);
    WriteLine(b, Json{{"command", Json::parse(emu::ReportJson(one))["commands"][0]}});
  }
}

int Fail(int error) {
  errno = error;
  return -1;
}

// The request header of a command the drive ended with CHECK CONDITION: the
// status, and as much of its sense as the caller has room for.
void PutCheckCondition(const CommandReply& reply, sg_io_hdr_t& hdr) {
  hdr.status = kCheckCondition;
  hdr.masked_status = kCheckCondition >> 1;
  hdr.driver_status = kDriverSense;
  const std::size_t n = std::min<std::size_t>(hdr.mx_sb_len, reply.sense.size());
  if (hdr.sbp != nullptr && n != 0) std::memcpy(hdr.sbp, reply.sense.data(), n);
  hdr.sb_len_wr = static_cast<unsigned char>(hdr.sbp != nullptr ? n : 0);
  hdr.info = SG_INFO_CHECK;
}

// How the Linux sg driver completes a command on a Linux PC, in emulated
// time: a command that does not complete within its time-out is aborted and
// comes back as a completed call with the host's time-out.
int LinuxReply(Bench& b, const CommandReply& reply, DataDir dir, std::uint32_t length,
               std::uint64_t start, sg_io_hdr_t& hdr);

// The scenario's signal follows this command: it is sent once the call
// returns, with the drives no longer held.
void NoteInterrupt(Bench& b, const sg_io_hdr_t& hdr) {
  if (b.interrupt->After(hdr.cmdp, hdr.cmd_len)) b.due_signal = b.interrupt->spec()->what;
}

int LinuxReply(Bench& b, const CommandReply& reply, DataDir dir, std::uint32_t length,
               std::uint64_t start, sg_io_hdr_t& hdr) {
  NoteInterrupt(b, hdr);
  emu::CommandRecord& logged = b.drives->LastCommand();
  hdr.status = 0;
  hdr.masked_status = 0;
  hdr.msg_status = 0;
  hdr.sb_len_wr = 0;
  hdr.host_status = 0;
  hdr.driver_status = 0;
  hdr.resid = 0;
  hdr.info = 0;
  if (reply.status == CommandReply::Status::kTimeout || reply.duration_ms > hdr.timeout) {
    logged.status = "timeout";
    logged.sense.reset();
    LogNewCommands(b);
    b.clock.AdvanceTo(start + hdr.timeout);
    hdr.host_status = kDidTimeOut;
    hdr.driver_status = kDriverTimeout;
    hdr.duration = hdr.timeout;
    hdr.info = SG_INFO_CHECK;
    return 0;
  }
  LogNewCommands(b);
  b.clock.AdvanceTo(start + reply.duration_ms);
  hdr.duration = static_cast<unsigned>(reply.duration_ms);
  if (dir == DataDir::kIn) hdr.resid = static_cast<int>(length - reply.transferred);
  if (reply.status == CommandReply::Status::kCheckCondition) {
    PutCheckCondition(reply, hdr);
  }
  return 0;
}

// One command through the sg driver's request header, carried out by the
// drive in real time (on a Linux PC, in emulated time).
int ScsiGeneric(Bench& b, emu::AttachedDrive& drive, sg_io_hdr_t& hdr) {
  if (hdr.interface_id != 'S') return Fail(ENOSYS);
  if (hdr.cmdp == nullptr || hdr.cmd_len == 0 || hdr.cmd_len > 16) return Fail(EINVAL);
  DataDir dir = DataDir::kNone;
  switch (hdr.dxfer_direction) {
    case SG_DXFER_FROM_DEV:
      dir = DataDir::kIn;
      break;
    case SG_DXFER_TO_DEV:
      dir = DataDir::kOut;
      break;
    case SG_DXFER_NONE:
      break;
    default:
      return Fail(EINVAL);
  }
  const std::uint32_t length = dir == DataDir::kNone ? 0 : hdr.dxfer_len;
  if (length != 0 && hdr.dxferp == nullptr) return Fail(EFAULT);

  // Without CAP_SYS_RAWIO the kernel refuses the command before the drive
  // sees it.
  if (b.linux_pc && !b.scenario.linux_pc.rawio && !emu::AllowedWithoutRawIo(hdr.cmdp[0])) {
    return Fail(EPERM);
  }

  CatchUp(b);
  const std::uint64_t start = b.clock.now();
  const CommandReply reply =
      b.drives->Execute(drive, b.linux_pc ? "sgio" : "spti", hdr.cmdp, hdr.cmd_len, dir,
                        static_cast<std::uint8_t*>(hdr.dxferp), length);
  emu::CommandRecord& logged = b.drives->LastCommand();
  logged.timeout_ms = hdr.timeout;

  if (b.linux_pc) return LinuxReply(b, reply, dir, length, start, hdr);

  if (reply.status == CommandReply::Status::kTimeout || reply.duration_ms > hdr.timeout) {
    // The drive does not answer in time. The Linux driver would report this
    // as a completed call with a host time-out, which Wine passes on as
    // success; Windows fails the request, so the call fails here with the
    // errno Wine turns into ERROR_SEM_TIMEOUT.
    logged.status = "timeout";
    logged.sense.reset();
    LogNewCommands(b);
    std::this_thread::sleep_for(std::chrono::milliseconds(hdr.timeout));
    return Fail(ETIME);
  }
  LogNewCommands(b);
  if (reply.duration_ms != 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(reply.duration_ms));

  hdr.host_status = 0;
  hdr.msg_status = 0;
  hdr.resid = dir == DataDir::kIn ? static_cast<int>(length - reply.transferred) : 0;
  hdr.duration = static_cast<unsigned>(reply.duration_ms);
  hdr.info = 0;
  if (reply.status == CommandReply::Status::kCheckCondition) {
    PutCheckCondition(reply, hdr);
  } else {
    hdr.status = 0;
    hdr.masked_status = 0;
    hdr.driver_status = 0;
    hdr.sb_len_wr = 0;
  }
  return 0;
}

// The drive of a device name: "D" .. "Z", or "srN".
emu::AttachedDrive* DriveNamed(Bench& b, const std::string& device) {
  if (device.size() == 1) return b.drives->AtLetter(device[0]);
  if (device.size() > 2 && device.size() <= 4 && device.rfind("sr", 0) == 0 &&
      device.find_first_not_of("0123456789", 2) == std::string::npos) {
    return b.drives->AtSr(std::stoi(device.substr(2)));
  }
  return nullptr;
}

// The bench of a Linux scenario whose drives are set up, or null.
Bench* LinuxBench() {
  Bench& b = TheBench();
  return b.ready && b.linux_pc ? &b : nullptr;
}

}  // namespace

void SetUpDrives() {
  const Held hold;
  TheBench();
}

bool LinuxOpenError(const std::string& device, bool exclusive, int& error) {
  if (gInside) return false;
  const Held hold;
  Bench* b = LinuxBench();
  if (b == nullptr) return false;
  const emu::AttachedDrive* drive = DriveNamed(*b, device);
  error = 0;
  if (drive == nullptr) {
    error = ENXIO;
  } else if (!b->scenario.linux_pc.node_access) {
    error = EACCES;
  } else if (exclusive && (drive->spec->busy || !drive->spec->mounted.empty())) {
    error = EBUSY;
  }
  return true;
}

bool LinuxIsTerminal(int fd, bool& terminal) {
  if (gInside || fd < 0 || fd > 2) return false;
  const Held hold;
  const Bench* b = LinuxBench();
  if (b == nullptr) return false;
  const emu::LinuxSpec& lx = b->scenario.linux_pc;
  terminal = fd == 0 ? lx.terminal : fd == 1 ? lx.stdout_terminal : lx.stderr_terminal;
  return true;
}

bool LinuxFileUnreadable(const char* path) {
  if (gInside || path == nullptr || std::strchr(path, '/') != nullptr) return false;
  const Held hold;
  const Bench* b = LinuxBench();
  if (b == nullptr) return false;
  const auto it = b->scenario.linux_pc.special_files.find(path);
  return it != b->scenario.linux_pc.special_files.end() &&
         it->second == emu::SpecialFile::kUnreadable;
}

void SendDueSignal() {
  std::string signal;
  {
    const Held hold;
    if (gBench == nullptr || gBench->due_signal.empty()) return;
    signal.swap(gBench->due_signal);
  }
  const int saved = errno;
  if (signal == "SIGPIPE") {
    // The reader of the program's output goes away: its next write fails
    // with EPIPE, or raises SIGPIPE.
    int ends[2];
    if (::pipe(ends) == 0) {
      ::close(ends[0]);
      ::dup2(ends[1], STDOUT_FILENO);
      ::close(ends[1]);
    }
  } else {
    static const std::pair<const char*, int> kSignals[] = {{"SIGINT", SIGINT},
                                                           {"SIGTERM", SIGTERM},
                                                           {"SIGHUP", SIGHUP},
                                                           {"SIGQUIT", SIGQUIT},
                                                           {"SIGTSTP", SIGTSTP}};
    for (const auto& [name, number] : kSignals) {
      if (signal == name) std::raise(number);
    }
  }
  errno = saved;
}

void NoteSgIoElsewhere(const std::string& path) {
  const Held hold;
  Bench* b = LinuxBench();
  if (b == nullptr) return;
  WriteLine(*b, Json{{"sgio_elsewhere", path}});
}

bool LinuxClockMs(std::uint64_t& ms) {
  if (gInside) return false;
  const Held hold;
  Bench* b = LinuxBench();
  if (b == nullptr) return false;
  ms = b->clock.Read();
  return true;
}

bool LinuxSleepUs(std::uint64_t us) {
  if (gInside) return false;
  const Held hold;
  Bench* b = LinuxBench();
  if (b == nullptr) return false;
  b->clock.AdvanceUs(us);
  return true;
}

int DeviceIoctl(const std::string& device, unsigned long request, void* argument) {
  const Held hold;
  Bench& b = TheBench();
  if (!b.ready) return Fail(ENXIO);
  emu::AttachedDrive* drive = DriveNamed(b, device);
  if (drive == nullptr) {
    // A file standing for /dev/null or /dev/zero: no SCSI device answers.
    if (request != SG_IO) return Fail(ENXIO);
    WriteLine(b, Json{{"sgio_elsewhere", "/dev/" + device}});
    return Fail(ENOTTY);
  }

  switch (request) {
    case SG_IO:
      if (argument == nullptr) return Fail(EFAULT);
      return ScsiGeneric(b, *drive, *static_cast<sg_io_hdr_t*>(argument));
    case SCSI_IOCTL_GET_IDLUN: {
      // A drive on IEEE 1394 (SBP-2) has no SCSI address on Windows; Wine
      // turns a failed query into ERROR_NOT_SUPPORTED, as Windows gives.
      if (drive->spec->ieee1394) return Fail(EINVAL);
      if (argument == nullptr) return Fail(EFAULT);
      // Host 0, channel 0, the target the emulated Windows reports, LUN 0.
      const int target = device.size() == 1 ? (device[0] - 'D') % 2 : 0;
      int* idlun = static_cast<int*>(argument);
      idlun[0] = target;
      idlun[1] = 0;
      return 0;
    }
    case CDROM_LOCKDOOR:
      return 0;
    default:
      return Fail(ENOTTY);
  }
}

void WriteFinalState() {
  const Held hold;
  if (gBench == nullptr || !gBench->ready || gBench->final_state_written) return;
  Bench& b = *gBench;
  b.final_state_written = true;
  emu::RunRecord states;
  states.drives = b.drives->States();
  WriteLine(b, Json{{"drives", Json::parse(emu::ReportJson(states))["drives"]}});
  if (b.linux_pc) WriteLine(b, Json{{"virtual_ms", b.clock.now()}});
}

}  // namespace kelvaro::sgio
