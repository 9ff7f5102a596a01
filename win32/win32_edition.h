// The Win32 edition's access layer: console and boxes through the C run-time
// and MessageBoxA, the OEM code page, and the drives through the transport
// that start-up chooses.
#pragma once

#include "core/access_layer.h"
#include "win32/text_file.h"
#include "win32/win32_api.h"
#include "win32/win32_options.h"

namespace kelvaro::win32 {

class Win32Edition final : public AccessLayer {
 public:
  explicit Win32Edition(Win32Api& api);
  ~Win32Edition() override;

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
  Win32Api& api_;
  TextFile text_file_;
};

// The Win32 edition's whole program on `api`: the edition's globals back to
// their start values, then what the command line asks for (the update run or
// the listing through RunProgram, the usage or the version). Returns the exit
// code.
int RunWin32Program(Win32Api& api, const Win32Options& options = {});

}  // namespace kelvaro::win32
