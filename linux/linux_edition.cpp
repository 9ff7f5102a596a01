#include "linux/linux_edition.h"

#include <cstring>
#include <new>
#include <string>

#include "core/buffers.h"
#include "core/command/request.h"
#include "core/core_state.h"
#include "core/platform_flags.h"
#include "core/run/drive_listing.h"
#include "core/run/run_state.h"
#include "core/run/update_run.h"
#include "core/trace/command_trace.h"
#include "linux/cp932_utf8.h"
#include "linux/enumeration.h"
#include "linux/linux_state.h"
#include "linux/sg_transport.h"
#include "linux/terminal_questions.h"
#include "win32/win32_hooks.h"

namespace kelvaro::linux_edition {
namespace {

// The buffers of the Windows pass-through edition.
constexpr std::size_t kWorkBufferSize = 0x200000;
constexpr std::size_t kImageBufferSize = 0x800000;
constexpr std::size_t kParamBufferSize = 512;

constexpr int kJapaneseCodePage = 932;
constexpr int kEnglishCodePage = 437;

unsigned char* TakeBlock(std::size_t size) {
  return new (std::nothrow) unsigned char[size]();
}

void FreeBlocks() {
  delete[] pBuff;
  delete[] pText;
  delete[] pParam;
  pBuff = pText = pParam = nullptr;
  gBuffSize = gTextSize = 0;
}

// The locale's message language, as the C library picks it: LC_ALL, then
// LC_MESSAGES, then LANG; the first one set wins.
const char* MessageLocale(LinuxApi& api) {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = api.GetEnv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return nullptr;
}

}  // namespace

bool IsJapaneseLocale(const char* name) {
  if (name == nullptr || std::strncmp(name, "ja", 2) != 0) return false;
  return name[2] == '\0' || name[2] == '_' || name[2] == '.' || name[2] == '@';
}

LinuxEdition::LinuxEdition(LinuxApi& api, const LinuxOptions& options) : api_(api) {
  gLinux = &api;
  gOptions = &options;
  japanese_ = IsJapaneseLocale(MessageLocale(api));
}

LinuxEdition::~LinuxEdition() {
  gLinux = nullptr;
  gOptions = nullptr;
}

void LinuxEdition::WriteConsole(const char* bytes, std::size_t length) {
  if (!japanese_) {
    api_.WriteStdout(bytes, length);
    return;
  }
  // The Japanese catalogue is code page 932; a Linux terminal shows UTF-8.
  const std::string utf8 = Cp932ToUtf8(std::string(bytes, length));
  api_.WriteStdout(utf8.data(), utf8.size());
}

int LinuxEdition::MessageBox(const char* text, const char*, unsigned flags) {
  return AskOnTerminal(text, flags);
}

int LinuxEdition::GetOemCodePage() {
  return japanese_ ? kJapaneseCodePage : kEnglishCodePage;
}

int LinuxEdition::ReadWholeFile(const char* name, unsigned char* buffer, std::uint32_t capacity,
                                std::uint32_t* size) {
  const int fd = api_.Open(name, kOpenReadOnly);
  if (fd < 0) return kFileUnreadable;
  std::uint64_t length = 0;
  if (api_.FileSize(fd, &length) != 0) {
    api_.Close(fd);
    return kFileUnreadable;
  }
  if (length > capacity) {
    api_.Close(fd);
    return kFileTooLarge;
  }
  std::uint64_t done = 0;
  while (done < length) {
    const long n = api_.Read(fd, buffer + done, static_cast<std::size_t>(length - done));
    if (n <= 0) break;
    done += static_cast<std::uint64_t>(n);
  }
  api_.Close(fd);
  if (done != length) return kFileUnreadable;
  *size = static_cast<std::uint32_t>(length);
  return 0;
}

// Like the Windows edition, the Linux edition reads its part files whole.
int LinuxEdition::ReadFilePart(const char*, std::uint32_t, std::uint32_t, unsigned char*,
                               std::uint32_t*) {
  return kFileUnreadable;
}

int LinuxEdition::OpenTextFile(const char* name) {
  return text_file_.Open(name);
}
int LinuxEdition::ReadTextLine(char* line, int capacity) {
  return text_file_.ReadLine(line, capacity);
}
void LinuxEdition::CloseTextFile() {
  text_file_.Close();
}

int LinuxEdition::InitCmdApi() {
  // The same core as the Windows NT edition: the pass-through path, no ASPI,
  // no Intel driver, no IEEE 1394 adapter.
  gIf = 0;
  gIntel = 0;
  gIEEE = -1;
  gTimeout = 1000;
  pBuff = TakeBlock(kWorkBufferSize);
  pText = TakeBlock(kImageBufferSize);
  pParam = TakeBlock(kParamBufferSize);
  if (pBuff == nullptr || pText == nullptr || pParam == nullptr) {
    FreeBlocks();
    return -1;
  }
  gBuffSize = kWorkBufferSize;
  gTextSize = kImageBufferSize;
  return 0;
}

void LinuxEdition::EndCmdApi() {
  ReleaseTargets();
  FreeBlocks();
}

int LinuxEdition::EnumDevice() {
  if (pBuff == nullptr) {
    gDevn = 0;  // no buffer to probe into: no target
    return 0;
  }
  return LinuxEnumDevice();
}

int LinuxEdition::ExecCmdApi(TagCmdIrp* irp) {
  // Nothing is sent to a drive that is not in the table, or whose node this
  // run does not hold.
  if (irp->DevId < 0 || irp->DevId >= gDevn || gSrTarget[irp->DevId].fd < 0) {
    return kNotInDriveTable;
  }
  return CodeOf(ExecSgIo(irp), kSgIoCodes);
}

int LinuxEdition::GetErrInfo() {
  std::memset(gSns, 0, sizeof gSns);
  std::memcpy(gSns, gSgSense, gSgSenseLength);
  gErr = static_cast<std::uint32_t>(gSns[2]) << 16 | static_cast<std::uint32_t>(gSns[12]) << 8 |
         gSns[13];
  return 0;
}

// Every SG_IO request waits for its end: nothing is ever left running.
int LinuxEdition::ChkCmdEnd() {
  gNoWait = 0;
  return 0;
}
void LinuxEdition::EndPostedCmd() {}

std::uint32_t LinuxEdition::Now() {
  return static_cast<std::uint32_t>(api_.MonotonicMs());
}

void LinuxEdition::GetStartTime() {
  startTime = Now();
}
std::uint32_t LinuxEdition::ReportTime() {
  lapTime = Now();
  return lapTime;
}
void LinuxEdition::EndTime() {
  stopTime = Now();
}
void LinuxEdition::WaitTime(long ms) {
  // A pause needs no busy loop on Linux: sleep through it on the monotonic
  // clock, then take the readings the timing services leave behind.
  GetStartTime();
  if (ms > 0) api_.SleepMs(static_cast<std::uint32_t>(ms));
  ReportTime();
  EndTime();
}
void LinuxEdition::Sleep(std::uint32_t ms) {
  api_.SleepMs(ms);
}

int RunLinuxProgram(LinuxApi& api, const LinuxOptions& options) {
  ResetCoreState();
  ResetLinuxState();
  LinuxEdition edition(api, options);
  gAccess = &edition;
  // The Windows NT edition's wording, questions and time-outs.
  gHooks = &win32::Win32Hooks();
  if (!options.program.refused.empty()) {
    // Nothing is opened and no drive is asked anything.
    api.WriteStdout(options.program.refused.data(), options.program.refused.size());
    gAccess = nullptr;
    gHooks = nullptr;
    return kExitBadArguments;
  }
  if (!options.program.trace.empty()) OpenTrace(options.program.trace, "linux");
  const int exit_code = options.program.list ? RunListing() : RunUpdate();
  TraceOutcome(exit_code);
  gAccess = nullptr;
  gHooks = nullptr;
  return exit_code;
}

}  // namespace kelvaro::linux_edition
