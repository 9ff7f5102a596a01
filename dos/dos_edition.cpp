/*
 * Implements the access layer for the DOS edition on a PcHardware. File, image, digest and
 * text-line reads go through the PC's file calls, the drive search probes the four IDE positions,
 * packet commands and sense go to the DOS transport, and timing goes to the tick timer. While a
 * DosEdition exists, its PC is published in gDos.gPc, which the trace code and others read.
 * RunDosProgram refuses unknown arguments and resets the ATA registers, tick timer and drive list.
 * It then hands the edition and an entry (trace plus exit status) to the shared RunProgram.
 */
#include "dos/dos_edition.h"

#include <cstdio>
#include <cstring>

#include "core/buffers.h"
#include "core/catalogue/catalogue.h"
#include "core/command/command_set.h"
#include "core/command/request.h"
#include "core/command/sense_view.h"
#include "core/command/step_timeouts.h"
#include "core/definition/definition.h"
#include "core/definition/model_family.h"
#include "core/drive/chk_inq.h"
#include "core/drive/drive_data.h"
#include "core/run/look_only.h"
#include "core/run/run_program.h"
#include "core/run/run_state.h"
#include "core/trace/sha256.h"
#include "dos/ata_registers.h"
#include "dos/atapi_transport.h"
#include "dos/dos_hooks.h"
#include "dos/dos_trace.h"
#include "dos/exit_status.h"
#include "dos/tick_timer.h"

namespace kelvaro::dos {
namespace {
// The exit status of a command line the program does not take, as the other
// editions give it.
constexpr int kExitBadArguments = 2;
}  // namespace

// Shared DOS state: the current PC, the IDE positions of the drives found, and the mode switches'
// parameter block.
constinit DosRun gDos{};

namespace {

// 0x40000 is 262144 bytes. The image and the parsed text share this one allocation.
constexpr std::uint32_t kBufferSize = 0x40000;  // the one 256 KB buffer
// Returned negated (-10) by ReadTextLine when the file reports a read error.
constexpr int kHardwareIoCause = 10;

// Lets inquiry bytes go to %.Ns formats, which read at most N bytes, so the inquiry fields need no
// terminator.
const char* Text(const unsigned char* bytes) {
  return reinterpret_cast<const char*>(bytes);
}

}  // namespace

// Set here and cleared in the destructor, so gDos.gPc points at a PC only while an edition exists.
DosEdition::DosEdition(PcHardware& pc) : pc_(pc) {
  gDos.gPc = &pc;
}
DosEdition::~DosEdition() {
  gDos.gPc = nullptr;
}

void DosEdition::WriteConsole(const char* bytes, std::size_t length) {
  pc_.WriteStdout(bytes, length);
}

// There are no message boxes under DOS; no question waits for an answer.
int DosEdition::MessageBox(const char*, const char*, unsigned) {
  return 0;
}
int DosEdition::GetOemCodePage() {
  return 437;
}

int DosEdition::ReadWholeFile(const char* name, unsigned char* buffer, std::uint32_t capacity,
                              std::uint32_t* size) {
  const int file = pc_.FileOpen(name, false);
  if (file < 0) return kFileUnreadable;
  const long length = pc_.FileLength(file);
  int result = kFileUnreadable;
  // A file larger than capacity is refused before anything is read. A negative length or a short
  // read leaves kFileUnreadable, and the file is closed on every path after a successful open.
  if (length >= 0 && static_cast<unsigned long>(length) > capacity) {
    result = kFileTooLarge;
  } else if (length >= 0 && pc_.FileRead(file, buffer, length) == length) {
    *size = static_cast<std::uint32_t>(length);
    result = 0;
  }
  pc_.FileClose(file);
  return result;
}

int DosEdition::ReadFilePart(const char* name, std::uint32_t offset, std::uint32_t length,
                             unsigned char* buffer, std::uint32_t* file_length) {
  const int file = pc_.FileOpen(name, false);
  if (file < 0) return kFileUnreadable;
  int result = kFileUnreadable;
  const long size = pc_.FileLength(file);
  if (size >= 0) {
    *file_length = static_cast<std::uint32_t>(size);
    if (pc_.FileSeek(file, static_cast<long>(offset)) == 0 &&
        pc_.FileRead(file, buffer, static_cast<long>(length)) == static_cast<long>(length)) {
      result = 0;
    }
  }
  pc_.FileClose(file);
  return result;
}

int DosEdition::DigestFile(const char* name, unsigned char* piece, std::uint32_t piece_size,
                           Sha256& digest) {
  const int file = pc_.FileOpen(name, false);
  if (file < 0) return kFileUnreadable;
  long n = 0;
  // Reads piece_size bytes at a time until FileRead returns 0 or less. A negative last value marks
  // the file unreadable, even though earlier pieces are already in the digest.
  while ((n = pc_.FileRead(file, piece, static_cast<long>(piece_size))) > 0) {
    digest.Add(piece, static_cast<std::size_t>(n));
  }
  pc_.FileClose(file);
  return n < 0 ? kFileUnreadable : 0;
}

int DosEdition::OpenTextFile(const char* name) {
  text_file_ = pc_.FileOpen(name, true);
  // Returns 2 on failure. text_file_ then stays negative, so ReadTextLine answers -6 until a file
  // opens.
  return text_file_ < 0 ? 2 : 0;
}

int DosEdition::ReadTextLine(char* line, int capacity) {
  if (text_file_ < 0) return -6;
  if (!pc_.FileGets(text_file_, line, capacity)) {
    // A failed FileGets is a read error if the file's error flag is set; otherwise it is the end
    // of the text.
    return pc_.FileError(text_file_) ? -kHardwareIoCause : kTextEnd;
  }
  std::size_t length = std::strlen(line);
  if (length > 0 && line[length - 1] == '\n') {
    line[length - 1] = '\0';
    return kTextLine;
  }
  // Without a trailing LF, the line is whole only if it is shorter than capacity - 1. With
  // capacity 256, a line of 255 characters fills the buffer and means more follows.
  if (static_cast<int>(length) < capacity - 1) return kTextLine;  // the last line, without LF
  // Longer than the buffer: skip the rest of it.
  char rest[64];
  // Reads up to 63 characters at a time until a piece ends in LF or the file ends, so the next
  // call starts at the following line.
  while (pc_.FileGets(text_file_, rest, sizeof rest)) {
    const std::size_t n = std::strlen(rest);
    if (n > 0 && rest[n - 1] == '\n') break;
  }
  return kTextLineTooLong;
}

void DosEdition::CloseTextFile() {
  if (text_file_ >= 0) pc_.FileClose(text_file_);
  text_file_ = -1;
}

int DosEdition::InitCmdApi() {
  // The whole 256 KB is taken in one far allocation. Without it the run ends with
  // kBufferAllocateError.
  void* buffer = pc_.FarAlloc(kBufferSize);
  if (buffer == nullptr) {
    PrintText("\nBuffer Allocate Error !");
    return kBufferAllocateError;
  }
  // The image is read and parsed in the work buffer itself.
  gImage.pBuff = gImage.pText = static_cast<unsigned char*>(buffer);
  // The mode switches' parameter block is a small area of the program's own.
  std::memset(gDos.gDosParam, 0, sizeof gDos.gDosParam);
  gImage.pParam = gDos.gDosParam;
  gImage.gBuffSize = gImage.gTextSize = kBufferSize;
  // Installs the timer handler, which EndCmdApi restores, so the two calls must come in pairs.
  SetTmrHndr();
  // Until EnumDevice counts the drives, the device count is the number of positions.
  gRun.gDevn = kPositions;
  return 0;
}

void DosEdition::EndCmdApi() {
  RestoreTmrHndr();
  // The buffer is freed and every pointer into it is cleared, together with the sizes.
  pc_.FarFree(gImage.pBuff);
  gImage.pBuff = gImage.pText = gImage.pParam = nullptr;
  gImage.gBuffSize = gImage.gTextSize = 0;
}

// The search runs on its own short time-out.
int DosEdition::EnumDevice() {
  int n = 0;
  for (int drive = 0; drive < kPositions; ++drive) {
    // A position whose INQUIRY fails is skipped. A failed signature read keeps the drive but
    // zeroes its info.
    if (Failed(InqCmd(drive, gDrive.gInq, TimeoutFor(Step::kDosEnumeration)))) continue;
    const bool has_info = Good(RdSigDos(drive, gDrive.gRwInfo, TimeoutFor(Step::kDosEnumeration)));
    if (!has_info) std::memset(gDrive.gRwInfo, 0, sizeof gDrive.gRwInfo);
    const int row = ChkInq(gDrive.gInq);
    // KeepsDrive decides from the running count and from whether ChkInq found a definition row (-1
    // means none).
    if (!KeepsDrive(n, row != -1)) continue;
    char place[8];
    std::snprintf(place, sizeof place, "ide%d", drive);
    SeeDrive(n, place, gDrive.gInq, has_info);
    // n is the drive's index among the drives kept. gDosDrives maps it back to its IDE position 0
    // to 3, which the hooks' DriveAt reads.
    gDos.gDosDrives[n++] = drive;
    if (gListing.gLookOnly != 0) continue;  // the listing shows it in full
    char line[80];
    // Shows the INQUIRY vendor (bytes 8-15), product (16-31), revision (32-35) and a field from
    // byte 37. That field gets 8 characters for the DVD-RW family and 10 for others.
    const bool dvdrw = FamilyOf(gRelease.gDefRow[row].model) == kFamilyDvdrw;
    std::snprintf(line, sizeof line,
                  dvdrw ? "\nID = %d : %.8s %.16s %.4s %.8s" : "\nID = %d : %.8s %.16s %.4s %.10s",
                  drive, Text(gDrive.gInq + 8), Text(gDrive.gInq + 16), Text(gDrive.gInq + 32),
                  Text(gDrive.gInq + 37));
    PrintText(line);
  }
  gRun.gDevn = n;
  return n;
}

CmdStatus DosEdition::ExecCmdApi(TagCmdIrp* irp) {
  return DosExecCmdApi(irp);
}

// The sense of the failed command is asked on that command's time-out, which
// the transport still holds.
CmdStatus DosEdition::GetErrInfo() {
  // gCmdTimeout still holds the failed command's time-out. The sense is packed into gCmd.gErr,
  // while the REQUEST SENSE's own status is returned.
  const CmdStatus result = RequestSense(gRun.gDevId, gCmd.gSns, gCmdTimeout);
  gCmd.gErr = PackSense(ReadSense(gCmd.gSns));
  return result;
}

// Nothing is ever posted under DOS: every command has ended when it returns.
PostedState DosEdition::ChkCmdEnd() {
  return PostedState::kEnded;
}
void DosEdition::EndPostedCmd() {}

void DosEdition::GetStartTime() {
  DosGetStartTime();
  // Start time is kept as 0; ReportTime and EndTime store what DosReportTime gives.
  gRun.startTime = 0;
}
std::uint32_t DosEdition::ReportTime() {
  gRun.lapTime = DosReportTime();
  return gRun.lapTime;
}
void DosEdition::EndTime() {
  gRun.stopTime = DosReportTime();
}
void DosEdition::WaitTime(long ms) {
  DosWaitTime(ms);
}
void DosEdition::Sleep(std::uint32_t ms) {
  DosWaitTime(static_cast<long>(ms));
}

namespace {

// The trace of /T, and KELVARO.COM's exit status.
class DosEntry final : public ProgramEntry {
 public:
  explicit DosEntry(const DosOptions& options) : options_(options) {}

  void OpenTrace() override { OpenDosTrace(options_); }
  int ExitStatusOf(const RunOutcome& outcome) override { return dos::ExitStatusOf(outcome); }
  void CloseTrace(int exit_code) override { DosTraceOutcome(exit_code); }

 private:
  // Held by reference, so the options passed to RunDosProgram must outlive the entry, which they
  // do for the whole call.
  const DosOptions& options_;
};

}  // namespace

int RunDosProgram(PcHardware& pc, const DosOptions& options) {
  // An unknown word ends the run with status 2 before any register, timer or drive is touched.
  if (options.unknown[0] != '\0') {
    // Nothing is started and no drive is asked anything.
    char line[128];
    std::snprintf(line, sizeof line, "\r\nKELVARO: unknown argument %s\r\n%s\r\n", options.unknown,
                  kDosUsage);
    pc.WriteStdout(line, std::strlen(line));
    return kExitBadArguments;
  }
  ResetAtaRegisters();
  ResetTickTimer();
  // Cleared before each run, so EnumDevice starts from an empty position list.
  std::memset(gDos.gDosDrives, 0, sizeof gDos.gDosDrives);
  DosEdition edition(pc);
  DosEntry entry(options);
  return RunProgram(PartsOf(edition), DosHooks(), entry, options.list);
}

}  // namespace kelvaro::dos
