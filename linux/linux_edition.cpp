#include "linux/linux_edition.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/buffers.h"
#include "core/catalogue/catalogue.h"
#include "core/command/request.h"
#include "core/command/step_timeouts.h"
#include "core/run/run_program.h"
#include "core/run/run_state.h"
#include "core/trace/command_trace.h"
#include "core/trace/sha256.h"
#include "core/version.h"
#include "linux/cp932_utf8.h"
#include "linux/enumeration.h"
#include "linux/exit_status.h"
#include "linux/json_summary.h"
#include "linux/linux_hooks.h"
#include "linux/linux_state.h"
#include "linux/notices.h"
#include "linux/sg_transport.h"
#include "linux/terminal_questions.h"

namespace kelvaro::linux_edition {
namespace {

// The buffers of the Windows pass-through edition.
constexpr std::size_t kWorkBufferSize = 0x200000;
constexpr std::size_t kImageBufferSize = 0x800000;
constexpr std::size_t kParamBufferSize = 512;

constexpr int kEnglishCodePage = 437;

// A zeroed block. calloc takes fresh pages from the system already zero
// instead of clearing the 10 MiB of a run's buffers byte by byte.
unsigned char* TakeBlock(std::size_t size) {
  return static_cast<unsigned char*>(std::calloc(size, 1));
}

void FreeBlocks() {
  std::free(gImage.pBuff);
  std::free(gImage.pText);
  std::free(gImage.pParam);
  gImage.pBuff = gImage.pText = gImage.pParam = nullptr;
  gImage.gBuffSize = gImage.gTextSize = 0;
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

// What a file that cannot be read is, in words.
std::string FileErrorText(int error) {
  switch (error) {
    case kErrNoEnt:
      return "no such file";
    case kErrAccess:
    case kErrPerm:
      return "permission denied";
    case kErrInval:
    case kErrIsDir:
      return "not a regular file";
    case kErrIo:
      return "a read error";
    default:
      return "error " + std::to_string(error);
  }
}

// On a log or a pipe, a carriage return that would overwrite the line
// becomes a line end (none right after one), so that every line stands.
std::string WithoutLoneReturns(const std::string& text, char before) {
  std::string out;
  char last = before;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')) {
      if (last == '\n' || last == 0) continue;
      c = '\n';
    }
    out += c;
    last = c;
  }
  return out;
}

}  // namespace

bool IsJapaneseLocale(const char* name) {
  if (name == nullptr || std::strncmp(name, "ja", 2) != 0) return false;
  return name[2] == '\0' || name[2] == '_' || name[2] == '.' || name[2] == '@';
}

LinuxEdition::LinuxEdition(LinuxApi& api, const LinuxOptions& options) : api_(api) {
  gLinuxRun.gLinux = &api;
  gLinuxRun.gOptions = &options;
  japanese_ = IsJapaneseLocale(MessageLocale(api));
  gLinuxRun.gNotes.stdout_terminal = api.StdoutIsTerminal();
  gLinuxRun.gNotes.stderr_terminal = api.StderrIsTerminal();
  gLinuxRun.gNotes.json = options.json;
}

LinuxEdition::~LinuxEdition() {
  gLinuxRun.gLinux = nullptr;
  gLinuxRun.gOptions = nullptr;
}

void LinuxEdition::WriteConsole(const char* bytes, std::size_t length) {
  Write(kOut, bytes, length);
}

void LinuxEdition::WriteErrorText(const char* bytes, std::size_t length) {
  Write(kErr, bytes, length);
}

void LinuxEdition::Write(Stream stream, const char* bytes, std::size_t length) {
  // The Japanese catalogue is code page 932; a Linux terminal shows UTF-8.
  std::string text =
      japanese_ ? Cp932ToUtf8(std::string(bytes, length)) : std::string(bytes, length);
  if (gLinuxRun.gNotes.capturing && !gLinuxRun.gNotes.progress)
    gLinuxRun.gNotes.drive_words += text;
  // With --json, standard output holds the document alone.
  if (gLinuxRun.gNotes.json) stream = kErr;
  const bool terminal =
      stream == kOut ? gLinuxRun.gNotes.stdout_terminal : gLinuxRun.gNotes.stderr_terminal;
  if (!terminal) text = WithoutLoneReturns(text, last_[stream]);
  if (text.empty()) return;
  last_[stream] = text.back();
  if (stream == kOut) {
    api_.WriteStdout(text.data(), text.size());
  } else {
    api_.WriteStderr(text.data(), text.size());
  }
}

void LinuxEdition::EndLines() {
  for (const Stream stream : {kOut, kErr}) {
    if (last_[stream] == 0 || last_[stream] == '\n') continue;
    last_[stream] = '\n';
    if (stream == kOut) {
      api_.WriteStdout("\n", 1);
    } else {
      api_.WriteStderr("\n", 1);
    }
  }
}

int LinuxEdition::MessageBox(const char* text, const char*, unsigned flags) {
  return AskOnTerminal(text, flags);
}

int LinuxEdition::GetOemCodePage() {
  return japanese_ ? kJapaneseCodePage : kEnglishCodePage;
}

int LinuxEdition::ReadWholeFile(const char* name, unsigned char* buffer, std::uint32_t capacity,
                                std::uint32_t* size) {
  // Without blocking: a FIFO named like a firmware file is refused at once
  // rather than holding the run (and its drive) until someone writes to it.
  const int fd = api_.Open(name, kOpenReadOnly | kOpenNonBlock);
  if (fd < 0) {
    NoticeFileUnreadable(name, api_.CurrentFolder(), FileErrorText(-fd));
    return kFileUnreadable;
  }
  std::uint64_t length = 0;
  if (const int error = api_.FileSize(fd, &length); error != 0) {
    api_.Close(fd);
    NoticeFileUnreadable(name, api_.CurrentFolder(), FileErrorText(-error));
    return kFileUnreadable;
  }
  if (length > capacity) {
    api_.Close(fd);
    NoticeFileUnreadable(name, api_.CurrentFolder(),
                         std::to_string(length) + " bytes, more than the " +
                             std::to_string(capacity) + " a firmware file can have");
    return kFileTooLarge;
  }
  std::uint64_t done = 0;
  while (done < length) {
    const long n = api_.Read(fd, buffer + done, static_cast<std::size_t>(length - done));
    if (n <= 0) break;
    done += static_cast<std::uint64_t>(n);
  }
  api_.Close(fd);
  if (done != length) {
    NoticeFileUnreadable(name, api_.CurrentFolder(), "a read error");
    return kFileUnreadable;
  }
  *size = static_cast<std::uint32_t>(length);
  return 0;
}

// Like the Windows edition, the Linux edition reads its part files whole.
int LinuxEdition::ReadFilePart(const char*, std::uint32_t, std::uint32_t, unsigned char*,
                               std::uint32_t*) {
  return kFileUnreadable;
}

int LinuxEdition::DigestFile(const char* name, unsigned char* piece, std::uint32_t piece_size,
                             Sha256& digest) {
  const int fd = api_.Open(name, kOpenReadOnly | kOpenNonBlock);
  if (fd < 0) return kFileUnreadable;
  std::uint64_t done = 0;
  long n = 0;
  while ((n = api_.Read(fd, piece, piece_size)) > 0) {
    digest.Add(piece, static_cast<std::size_t>(n));
    done += static_cast<std::uint64_t>(n);
  }
  api_.Close(fd);
  // The digest counts 4 GiB at most; a longer file is no image.
  return n < 0 || done > 0xFFFFFFFFu ? kFileUnreadable : 0;
}

int LinuxEdition::OpenTextFile(const char* name) {
  int error = 0;
  const int cause = text_file_.Open(name, &error);
  if (cause != 0) NoticeFileUnreadable(name, api_.CurrentFolder(), FileErrorText(error));
  return cause;
}
int LinuxEdition::ReadTextLine(char* line, int capacity) {
  return text_file_.ReadLine(line, capacity);
}
void LinuxEdition::CloseTextFile() {
  text_file_.Close();
}

int LinuxEdition::InitCmdApi() {
  gImage.pBuff = TakeBlock(kWorkBufferSize);
  gImage.pText = TakeBlock(kImageBufferSize);
  gImage.pParam = TakeBlock(kParamBufferSize);
  if (gImage.pBuff == nullptr || gImage.pText == nullptr || gImage.pParam == nullptr) {
    FreeBlocks();
    return -1;
  }
  gImage.gBuffSize = kWorkBufferSize;
  gImage.gTextSize = kImageBufferSize;
  return 0;
}

void LinuxEdition::EndCmdApi() {
  ReleaseTargets();
  FreeBlocks();
}

int LinuxEdition::EnumDevice() {
  if (gImage.pBuff == nullptr) {
    gRun.gDevn = 0;  // no buffer to probe into: no target
    return 0;
  }
  return LinuxEnumDevice();
}

CmdStatus LinuxEdition::ExecCmdApi(TagCmdIrp* irp) {
  // Nothing is sent to a drive that is not in the table, or whose node this
  // run does not hold.
  if (irp->DevId < 0 || irp->DevId >= gRun.gDevn || gLinuxRun.gSrTarget[irp->DevId].fd < 0) {
    return kNotInDriveTable;
  }
  // No failure ends the run: the kernel has carried the command out, or
  // said why not.
  return StatusOf(ExecSgIo(irp), false);
}

CmdStatus LinuxEdition::GetErrInfo() {
  std::memset(gCmd.gSns, 0, sizeof gCmd.gSns);
  std::memcpy(gCmd.gSns, gLinuxRun.gSgSense, gLinuxRun.gSgSenseLength);
  gCmd.gErr = static_cast<std::uint32_t>(gCmd.gSns[2]) << 16 |
              static_cast<std::uint32_t>(gCmd.gSns[12]) << 8 | gCmd.gSns[13];
  return kCmdGood;
}

// Every SG_IO request waits for its end: nothing is ever left running.
PostedState LinuxEdition::ChkCmdEnd() {
  gCmd.gNoWait = 0;
  return PostedState::kEnded;
}
void LinuxEdition::EndPostedCmd() {}

std::uint32_t LinuxEdition::Now() {
  return static_cast<std::uint32_t>(api_.MonotonicMs());
}

void LinuxEdition::GetStartTime() {
  gRun.startTime = Now();
}
std::uint32_t LinuxEdition::ReportTime() {
  gRun.lapTime = Now();
  return gRun.lapTime;
}
void LinuxEdition::EndTime() {
  gRun.stopTime = Now();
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

namespace {

void Say(void (LinuxApi::*write)(const char*, std::size_t), LinuxApi& api,
         const std::string& text) {
  (api.*write)(text.data(), text.size());
}

// The trace where the command line puts it: opened once and checked through
// the same descriptor, so that no link, FIFO or other file can be written.
void StartTrace(LinuxApi& api, const std::string& path) {
  std::string why;
  std::FILE* file = api.OpenTrace(path.c_str(), kTraceMark, why);
  if (file == nullptr && !why.empty()) {
    PrintError(("\r\nThe command trace was not written: " + path + " " + why +
                "; the run goes on without it.")
                   .c_str());
    return;
  }
  // A file that could not be opened is said as one that cannot be written.
  OpenTraceOn(file, path, "linux");
}

// The trace the command line names, and the exit status of the Linux
// program.
class LinuxEntry final : public ProgramEntry {
 public:
  LinuxEntry(LinuxApi& api, const std::string& trace) : api_(api), trace_(trace) {}

  void OpenTrace() override {
    if (!trace_.empty()) StartTrace(api_, trace_);
  }
  int ExitStatusOf(const RunOutcome& outcome) override {
    return linux_edition::ExitStatusOf(outcome);
  }
  void CloseTrace(int exit_code) override { TraceOutcome(exit_code); }

 private:
  LinuxApi& api_;
  const std::string& trace_;
};

}  // namespace

int RunLinuxProgram(LinuxApi& api, const LinuxOptions& options) {
  ResetLinuxState();
  // A closed output (a pipe into head, a closed terminal) must not end the
  // program in the middle of a flash: its writes fail instead.
  api.IgnoreBrokenPipe();
  if (!options.program.refused.empty()) {
    // Nothing is opened and no drive is asked anything.
    Say(&LinuxApi::WriteStderr, api, options.program.refused);
    return kExitBadArguments;
  }
  if (options.program.help) {
    Say(&LinuxApi::WriteStdout, api, kLinuxUsage);
    return kExitAllCurrent;
  }
  if (options.program.version) {
    char version[48];
    std::snprintf(version, sizeof version, "kelvaro %d.%02d%c\n", kVersionMajor, kVersionMinor,
                  kVersionLetter);
    Say(&LinuxApi::WriteStdout, api, version);
    return kExitAllCurrent;
  }
  if (!options.device.empty() && api.StatNode(options.device.c_str()).kind == NodeKind::kMissing) {
    Say(&LinuxApi::WriteStderr, api, "kelvaro: no drive at " + options.device + "\n");
    return kExitUsage;
  }
  LinuxEdition edition(api, options);
  LinuxEntry entry(api, options.program.trace);
  const int exit_code = RunProgram(PartsOf(edition), TheLinuxHooks(), entry, options.program.list);
  edition.EndLines();
  if (options.json) {
    Say(&LinuxApi::WriteStdout, api,
        JsonDocument(options.program.list ? "list" : "update", exit_code, gLinuxRun.gNotes.drives));
  }
  return exit_code;
}

}  // namespace kelvaro::linux_edition
