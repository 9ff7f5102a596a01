#include "win32/win32_edition.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/command/command_set.h"
#include "core/command/request.h"
#include "core/command/sense_view.h"
#include "core/run/run_program.h"
#include "core/run/run_state.h"
#include "core/trace/command_trace.h"
#include "core/trace/sha256.h"
#include "core/version.h"
#include "win32/aspi_transport.h"
#include "win32/console_events.h"
#include "win32/enumeration.h"
#include "win32/exit_status.h"
#include "win32/keep_awake.h"
#include "win32/pass_through.h"
#include "win32/platform_flags.h"
#include "win32/startup.h"
#include "win32/timing.h"
#include "win32/win32_hooks.h"
#include "win32/win32_state.h"

namespace kelvaro::win32 {

Win32Edition::Win32Edition(Win32Api& api) : api_(api) {
  gWin32.gOs = &api;
}
Win32Edition::~Win32Edition() {
  gWin32.gOs = nullptr;
}

void Win32Edition::WriteConsole(const char* bytes, std::size_t length) {
  api_.WriteStdout(bytes, length);
}

int Win32Edition::MessageBox(const char* text, const char* caption, unsigned flags) {
  return api_.MessageBoxA(nullptr, text, caption, flags);
}

int Win32Edition::GetOemCodePage() {
  return static_cast<int>(api_.GetOEMCP());
}

int Win32Edition::ReadWholeFile(const char* name, unsigned char* buffer, std::uint32_t capacity,
                                std::uint32_t* size) {
  Handle file = api_.CreateFileA(name, kGenericRead, kFileShareRead, kOpenExisting, 0);
  if (file == InvalidHandleValue()) return kFileUnreadable;
  const Dword length = api_.GetFileSize(file, nullptr);
  if (length == kInvalidFileSize) {
    api_.CloseHandle(file);
    return kFileUnreadable;
  }
  if (length > capacity) {
    api_.CloseHandle(file);
    return kFileTooLarge;
  }
  Dword read = 0;
  const bool ok = api_.ReadFile(file, buffer, length, &read);
  api_.CloseHandle(file);
  if (!ok || read != length) return kFileUnreadable;
  *size = length;
  return 0;
}

// The Win32 edition reads its part files whole (ReadWholeFile).
int Win32Edition::ReadFilePart(const char*, std::uint32_t, std::uint32_t, unsigned char*,
                               std::uint32_t*) {
  return kFileUnreadable;
}

int Win32Edition::DigestFile(const char* name, unsigned char* piece, std::uint32_t piece_size,
                             Sha256& digest) {
  Handle file = api_.CreateFileA(name, kGenericRead, kFileShareRead, kOpenExisting, 0);
  if (file == InvalidHandleValue()) return kFileUnreadable;
  // The file's size first: one of 4 GiB or more is no image, and the digest
  // counts no further.
  const Dword length = api_.GetFileSize(file, nullptr);
  bool ok = length != kInvalidFileSize;
  for (Dword read = 1; ok && read > 0;) {
    read = 0;
    ok = api_.ReadFile(file, piece, piece_size, &read);
    if (ok) digest.Add(piece, read);
  }
  api_.CloseHandle(file);
  return ok ? 0 : kFileUnreadable;
}

int Win32Edition::OpenTextFile(const char* name) {
  return text_file_.Open(api_, name);
}
int Win32Edition::ReadTextLine(char* line, int capacity) {
  return text_file_.ReadLine(line, capacity);
}
void Win32Edition::CloseTextFile() {
  text_file_.Close();
}

int Win32Edition::InitCmdApi() {
  return Win32InitCmdApi();
}
void Win32Edition::EndCmdApi() {
  Win32EndCmdApi();
}
int Win32Edition::EnumDevice() {
  return Win32EnumDevice();
}

CmdStatus Win32Edition::ExecCmdApi(TagCmdIrp* irp) {
  // Nothing is sent to a drive that is not in the table.
  if (irp->DevId < 0 || irp->DevId >= gRun.gDevn) return kNotInDriveTable;
  // No failure of the pass-through ends the run: Windows has carried the
  // command out, or said it could not.
  if (gWin32.gIf == 0) return StatusOf(ExecPassThrough(irp), false);
  return ExecAspi(irp);
}

CmdStatus Win32Edition::GetErrInfo() {
  CmdStatus result = kCmdGood;
  if (gWin32.gIf == 1) {
    // Nothing is sent (the sense is already in gCmd.gSns), so no time-out applies.
    result = RequestSense(gRun.gDevId, gCmd.gSns, 0);
  } else {
    const std::size_t n =
        std::min<std::size_t>({gWin32.gPassThrough.sptd.SenseInfoLength,
                               sizeof gWin32.gPassThrough.SenseBuf, sizeof gCmd.gSns});
    std::memcpy(gCmd.gSns, gWin32.gPassThrough.SenseBuf, n);
  }
  gCmd.gErr = PackSense(ReadSense(gCmd.gSns));
  return result;
}

PostedState Win32Edition::ChkCmdEnd() {
  return AspiChkCmdEnd();
}
void Win32Edition::EndPostedCmd() {
  AspiEndPosted();
}

void Win32Edition::GetStartTime() {
  win32::GetStartTime(api_);
}
std::uint32_t Win32Edition::ReportTime() {
  return win32::ReportTime(api_);
}
void Win32Edition::EndTime() {
  win32::EndTime(api_);
}
void Win32Edition::WaitTime(long ms) {
  win32::WaitTime(api_, ms);
}
void Win32Edition::Sleep(std::uint32_t ms) {
  api_.Sleep(ms);
}

namespace {

// Text with LF line ends, written with the CR LF of the console's lines.
void WriteLines(Win32Api& api, const char* text) {
  std::string lines;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == '\n') lines += '\r';
    lines += *c;
  }
  api.WriteStdout(lines.data(), lines.size());
}

// The command line's choices, in force for this run only: the Linux
// program, which runs on the Windows program's hooks, must never find them,
// even after a run that Windows ended half-way.
class CommandLineChoices {
 public:
  explicit CommandLineChoices(const Win32Options& options) {
    gWin32.gIgnorePower = options.program.ignore_power;
    std::memcpy(gWin32.gOnlyPlace, options.drive.data(),
                std::min(options.drive.size(), sizeof gWin32.gOnlyPlace - 1));
  }
  ~CommandLineChoices() {
    gWin32.gIgnorePower = false;
    std::memset(gWin32.gOnlyPlace, 0, sizeof gWin32.gOnlyPlace);
  }
  CommandLineChoices(const CommandLineChoices&) = delete;
  CommandLineChoices& operator=(const CommandLineChoices&) = delete;
};

// The trace the command line names, and the exit status of the Windows
// program.
class Win32Entry final : public ProgramEntry {
 public:
  explicit Win32Entry(const std::string& trace) : trace_(trace) {}

  void OpenTrace() override {
    if (!trace_.empty()) kelvaro::OpenTrace(trace_, "win32");
  }
  int ExitStatusOf(const RunOutcome& outcome) override { return win32::ExitStatusOf(outcome); }
  void CloseTrace(int exit_code) override { TraceOutcome(exit_code); }

 private:
  const std::string& trace_;
};

}  // namespace

int RunWin32Program(Win32Api& api, const Win32Options& options) {
  ResetTiming();
  ResetWin32State();
  ResetConsoleEvents();
  ResetKeepAwake();
  const ProgramOptions& program = options.program;
  // Nothing below is started and no drive is asked anything.
  if (!program.refused.empty()) {
    api.WriteStdout(program.refused.data(), program.refused.size());
    return kExitBadArguments;
  }
  if (program.help) {
    WriteLines(api, kWin32Help);
    return 0;
  }
  if (program.version) {
    // As the banner takes it: from core/version.h.
    WriteLines(api, (std::string("kelvaro ") + kVersionText + "\n").c_str());
    return 0;
  }
  Win32Edition edition(api);
  const CommandLineChoices choices(options);
  Win32Entry entry(program.trace);
  return RunProgram(PartsOf(edition), Win32Hooks(), entry, program.list);
}

}  // namespace kelvaro::win32
