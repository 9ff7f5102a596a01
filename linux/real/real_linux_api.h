// The LinuxApi of the kelvaro binary: the C library's calls and the kernel's
// SG_IO.
#pragma once

#include "linux/linux_api.h"

namespace kelvaro::linux_edition {

// The implementation the kelvaro binary runs against. Each call goes straight to the C library or
// the kernel, and the class keeps no state of its own beyond the signal-handling state in its
// source file.
class RealLinuxApi final : public LinuxApi {
 public:
  void WriteStdout(const char* bytes, std::size_t length) override;
  void WriteStderr(const char* bytes, std::size_t length) override;
  bool StdoutIsTerminal() override;
  bool StderrIsTerminal() override;
  const char* GetEnv(const char* name) override;
  bool StdinIsTerminal() override;
  bool ReadTerminalLine(std::string& line) override;
  // Returns a descriptor, or a negative errno when the open fails.
  int Open(const char* path, unsigned flags) override;
  void Close(int fd) override;
  int FileSize(int fd, std::uint64_t* size) override;
  long Read(int fd, void* buffer, std::size_t bytes) override;
  int SgIo(int fd, SgIoRecord& record) override;
  std::string ReadMounts() override;
  NodeInfo StatNode(const char* path) override;
  NodeInfo StatDescriptor(int fd) override;
  std::string CurrentFolder() override;
  PowerState ReadPower() override;
  std::FILE* OpenTrace(const char* path, const char* mark, std::string& why) override;
  // The notes follow the order of the stop signal table; holding again while already held keeps
  // the first notes.
  void HoldStopSignals(const std::array<std::string, kStopSignalCount>& notes) override;
  void ReleaseStopSignals() override;
  int HeldStopSignal() override;
  void IgnoreBrokenPipe() override;
  std::uint64_t MonotonicMs() override;
  void SleepMs(std::uint32_t ms) override;
};

}  // namespace kelvaro::linux_edition
