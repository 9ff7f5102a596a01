// The PC KELVARO.COM runs on: its ports, its vector table, DOS's memory,
// files and standard output, behind the same PcHardware seam the emulated PC
// of the tests stands behind.
#pragma once

#include <cstdint>

#include "dos/pc_hardware.h"

namespace kelvaro::dos::com {

class RealPc final : public PcHardware {
 public:
  std::uint8_t In8(std::uint16_t port) override;
  std::uint16_t In16(std::uint16_t port) override;
  void Out8(std::uint16_t port, std::uint8_t value) override;
  void Out16(std::uint16_t port, std::uint16_t value) override;

  // Vector 8 alone is ever changed: GetVector gives a function that calls the
  // handler that was there, and SetVector with that function puts it back.
  InterruptHandler GetVector(int number) override;
  void SetVector(int number, InterruptHandler handler) override;

  void Idle() override;

  // The one large block: DOS memory reached in big real mode, checked at its
  // far end before it is given out.
  void* FarAlloc(std::uint32_t bytes) override;
  void FarFree(void* block) override;

  // Standard output in text mode, as the C run-time writes it: LF goes out
  // as CR LF.
  void WriteStdout(const char* bytes, std::size_t length) override;

  int FileOpen(const char* name, bool text) override;
  long FileLength(int handle) override;
  int FileSeek(int handle, long offset) override;
  long FileRead(int handle, void* buffer, long bytes) override;
  bool FileGets(int handle, char* line, int capacity) override;
  bool FileError(int handle) override;
  void FileClose(int handle) override;
  int FileCreate(const char* name) override;
  long FileWrite(int handle, const void* bytes, long length) override;

  // Ctrl-Break and critical-error handlers for the whole run, and back.
  void InstallBreakHandlers();
  void RestoreBreakHandlers();

 private:
  // Text-mode reading: a small buffer per open text file.
  struct TextFile {
    int handle = -1;
    bool error = false;
    bool ended = false;
    std::uint16_t next = 0;
    std::uint16_t filled = 0;
    char bytes[256];
  };
  TextFile* TextOf(int handle);
  // The next character as text mode gives it: false at the end (or Ctrl-Z).
  bool NextTextChar(TextFile& file, char& c);

  TextFile text_files_[2];
  std::uint16_t block_segment_ = 0;
  std::uint32_t saved_int23_ = 0;
  std::uint32_t saved_int24_ = 0;
  bool break_handlers_ = false;
};

}  // namespace kelvaro::dos::com
