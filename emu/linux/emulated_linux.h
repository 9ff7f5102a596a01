// The emulated Linux: a console (standard output and standard error) that
// keeps every byte, a terminal whose person answers from the scenario, the
// locale, the current directory's files, the /dev/sr0 .. sr15 nodes whose
// SG_IO reaches the drive models and the other paths the scenario names,
// the mount table, the rights of the user, the battery, the signals the
// scenario sends, and the clock on emulated time.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <variant>

#include "emu/console_listener.h"
#include "emu/drive_set.h"
#include "emu/interrupt_trigger.h"
#include "emu/run_record.h"
#include "emu/scenario/scenario.h"
#include "emu/virtual_clock.h"
#include "linux/linux_api.h"

namespace kelvaro::emu {

// The line a person types on the terminal for a scenario's answer (6 Yes,
// 7 No, 1 OK, else Cancel), without its line end.
const char* TypedAnswer(int answer);

// The emulated program ends where it is: killed or stopped by a signal it
// did not hold, or waiting for what never comes. `exit_code` is what a
// shell reports (128 + the signal), or -1.
class ProgramEnded : public std::runtime_error {
 public:
  ProgramEnded(int exit_code, const std::string& why)
      : std::runtime_error(why), exit_code_(exit_code) {}
  int exit_code() const { return exit_code_; }

 private:
  int exit_code_;
};

class EmulatedLinux final : public linux_edition::LinuxApi {
 public:
  EmulatedLinux(const Scenario& scenario, VirtualClock& clock, RunRecord& record, DriveSet& drives);

  void WriteStdout(const char* bytes, std::size_t length) override;
  void WriteStderr(const char* bytes, std::size_t length) override;
  bool StdoutIsTerminal() override;
  bool StderrIsTerminal() override;
  const char* GetEnv(const char* name) override;
  bool StdinIsTerminal() override;
  bool ReadTerminalLine(std::string& line) override;
  int Open(const char* path, unsigned flags) override;
  void Close(int fd) override;
  int FileSize(int fd, std::uint64_t* size) override;
  long Read(int fd, void* buffer, std::size_t bytes) override;
  int SgIo(int fd, linux_edition::SgIoRecord& record) override;
  std::string ReadMounts() override;
  linux_edition::NodeInfo StatNode(const char* path) override;
  linux_edition::NodeInfo StatDescriptor(int fd) override;
  std::string CurrentFolder() override;
  linux_edition::PowerState ReadPower() override;
  std::FILE* OpenTrace(const char* path, const char* mark, std::string& why) override;
  void HoldStopSignals(
      const std::array<std::string, linux_edition::kStopSignalCount>& notes) override;
  void ReleaseStopSignals() override;
  int HeldStopSignal() override;
  void IgnoreBrokenPipe() override;
  std::uint64_t MonotonicMs() override;
  void SleepMs(std::uint32_t ms) override;

  void set_listener(ConsoleListener* listener) { listener_ = listener; }

  // Descriptors the program still holds.
  std::size_t open_descriptors() const { return objects_.size(); }

 private:
  struct FileObject {
    const Bytes* content;
    std::size_t position;
    std::size_t read_error_at;  // reading at or past this offset fails
  };
  struct NodeObject {
    int node;
  };
  // A path that is neither a drive nor a firmware file: a FIFO, /dev/null ...
  struct OtherObject {
    std::string path;
    linux_edition::NodeInfo info;
  };
  using Object = std::variant<FileObject, NodeObject, OtherObject>;

  // What `path` is: a drive's node, a file of the current directory, or a
  // path of the scenario's; symbolic links followed.
  linux_edition::NodeInfo Look(const std::string& path, std::string* file_name) const;
  // Delivers the scenario's interruption after the command just carried out.
  void Deliver(const std::string& what);

  const Scenario& scenario_;
  VirtualClock& clock_;
  RunRecord& record_;
  DriveSet& drives_;
  std::map<int, Object> objects_;
  int next_fd_ = 3;
  std::size_t next_answer_ = 0;
  ConsoleListener* listener_ = nullptr;
  InterruptTrigger interrupt_;
  // Signals.
  bool holding_ = false;
  std::array<std::string, linux_edition::kStopSignalCount> notes_;
  int held_signal_ = 0;
  bool broken_pipe_ignored_ = false;
  bool stdout_closed_ = false;
};

}  // namespace kelvaro::emu
