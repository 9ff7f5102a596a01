// The emulated Linux: a console that keeps every byte, a terminal whose
// person answers from the scenario, the locale, the current directory's
// files, the /dev/sr0 .. sr15 nodes whose SG_IO reaches the drive models,
// the mount table, the rights of the user, and the clock on emulated time.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

#include "emu/console_listener.h"
#include "emu/drive_set.h"
#include "emu/run_record.h"
#include "emu/scenario/scenario.h"
#include "emu/virtual_clock.h"
#include "linux/linux_api.h"

namespace kelvaro::emu {

// The line a person types on the terminal for a scenario's answer (6 Yes,
// 7 No, 1 OK, else Cancel), without its line end.
const char* TypedAnswer(int answer);

class EmulatedLinux final : public linux_edition::LinuxApi {
 public:
  EmulatedLinux(const Scenario& scenario, VirtualClock& clock, RunRecord& record, DriveSet& drives);

  void WriteStdout(const char* bytes, std::size_t length) override;
  const char* GetEnv(const char* name) override;
  bool StdinIsTerminal() override;
  bool ReadTerminalLine(std::string& line) override;
  int Open(const char* path, unsigned flags) override;
  void Close(int fd) override;
  int FileSize(int fd, std::uint64_t* size) override;
  long Read(int fd, void* buffer, std::size_t bytes) override;
  int SgIo(int fd, linux_edition::SgIoRecord& record) override;
  std::string ReadMounts() override;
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
  using Object = std::variant<FileObject, NodeObject>;

  const Scenario& scenario_;
  VirtualClock& clock_;
  RunRecord& record_;
  DriveSet& drives_;
  std::map<int, Object> objects_;
  int next_fd_ = 3;
  std::size_t next_answer_ = 0;
  ConsoleListener* listener_ = nullptr;
};

}  // namespace kelvaro::emu
