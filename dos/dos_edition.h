// The DOS edition's access layer: the console through the C run-time, no
// message boxes, the drives on the four IDE positions, the tick clock.
#pragma once

#include "core/access_layer.h"
#include "dos/dos_options.h"
#include "dos/pc_hardware.h"

namespace kelvaro::dos {

// InitCmdApi's result when the image buffer could not be had: the program
// ends at once with exit code 1.
inline constexpr int kBufferAllocateError = kInitEndsRun;

class DosEdition final : public AccessLayer {
 public:
  explicit DosEdition(PcHardware& pc);
  ~DosEdition() override;

  void WriteConsole(const char* bytes, std::size_t length) override;
  int MessageBox(const char* text, const char* caption, unsigned flags) override;
  int GetOemCodePage() override;
  int ReadWholeFile(const char* name, unsigned char* buffer, std::uint32_t capacity,
                    std::uint32_t* size) override;
  int ReadFilePart(const char* name, std::uint32_t offset, std::uint32_t length,
                   unsigned char* buffer, std::uint32_t* file_length) override;
  int DigestFile(const char* name, unsigned char* piece, std::uint32_t piece_size,
                 Sha256& digest) override;
  int OpenTextFile(const char* name) override;
  int ReadTextLine(char* line, int capacity) override;
  void CloseTextFile() override;

  int InitCmdApi() override;
  void EndCmdApi() override;
  int EnumDevice() override;
  CmdStatus ExecCmdApi(TagCmdIrp* irp) override;
  CmdStatus GetErrInfo() override;
  PostedState ChkCmdEnd() override;
  void EndPostedCmd() override;

  void GetStartTime() override;
  std::uint32_t ReportTime() override;
  void EndTime() override;
  void WaitTime(long ms) override;
  void Sleep(std::uint32_t ms) override;

 private:
  PcHardware& pc_;
  int text_file_ = -1;
};

// The DOS edition's whole program on `pc` with the command line `options`.
// Returns the exit code.
int RunDosProgram(PcHardware& pc, const DosOptions& options = {});

}  // namespace kelvaro::dos
