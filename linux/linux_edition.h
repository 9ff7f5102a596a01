// The Linux edition's access layer: the same shared modules as the Windows
// NT edition, with the drives reached through SG_IO on /dev/sr0 .. sr15, the
// questions asked on the terminal, and the console in UTF-8.
#pragma once

#include "core/access_layer.h"
#include "linux/linux_api.h"
#include "linux/options.h"
#include "linux/text_file.h"

namespace kelvaro::linux_edition {

class LinuxEdition final : public AccessLayer {
 public:
  LinuxEdition(LinuxApi& api, const LinuxOptions& options);
  ~LinuxEdition() override;

  void WriteConsole(const char* bytes, std::size_t length) override;
  void WriteErrorText(const char* bytes, std::size_t length) override;
  int MessageBox(const char* text, const char* caption, unsigned flags) override;
  // 932 when the locale asks for Japanese (LC_ALL, LC_MESSAGES, LANG).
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

  // Ends each stream the run wrote to with a line end.
  void EndLines();

 private:
  enum Stream { kOut = 0, kErr = 1 };
  void Write(Stream stream, const char* bytes, std::size_t length);
  std::uint32_t Now();

  LinuxApi& api_;
  TextFile text_file_;
  bool japanese_ = false;
  // The last byte written to each stream, 0 before the first.
  char last_[2] = {0, 0};
};

// Whether a locale name (as LANG gives it) selects Japanese: "ja", "ja_JP",
// "ja_JP.UTF-8" ...
bool IsJapaneseLocale(const char* name);

// The Linux edition's whole program on `api`: the edition's globals back to
// their start values, then --help, --version, or the listing or the update
// run through RunProgram. Returns the exit status.
int RunLinuxProgram(LinuxApi& api, const LinuxOptions& options);

}  // namespace kelvaro::linux_edition
