#include "dos/dos_trace.h"

#include <cstdio>
#include <cstring>

#include "core/catalogue/catalogue.h"
#include "core/command/request.h"
#include "core/trace/command_trace.h"
#include "core/trace/sha256.h"
#include "core/version.h"
#include "dos/pc_hardware.h"

namespace kelvaro::dos {
namespace {

constexpr int kPacketLength = 12;
// Data of at most this many bytes is written out as hex; longer data as its
// SHA-256, as in every edition's trace.
constexpr std::uint32_t kDataLimit = 256;
constexpr char kDigits[] = "0123456789abcdef";

struct DosTrace {
  int gFile = -1;                  // the trace file's handle; -1 when none is written
  char gPath[kCommandTailSize]{};  // its name, for the message when writing fails
  std::uint32_t gIndex = 0;        // the next command's number
  char gPending[160]{};            // the part of a line not yet written
  std::size_t gUsed = 0;           // bytes of gPending in use
};

// The trace outlives every call: it is opened before the run, each command
// adds a line to it, and the run's outcome closes it.
constinit DosTrace gTrace{};

// Writing failed (the disk full, the directory missing): said once, and the
// run goes on without the trace.
void GiveUp() {
  if (gTrace.gFile >= 0) gDos.gPc->FileClose(gTrace.gFile);
  gTrace.gFile = -1;
  char text[sizeof gTrace.gPath + 80];
  std::snprintf(text, sizeof text,
                "\nThe command trace could not be written to %s; the run goes on without it.",
                gTrace.gPath);
  PrintText(text);
}

// `path` holds a file that is not empty and is not a command trace: a
// firmware part, say, that a mistyped name would empty.
bool HoldsSomethingElse(const char* path) {
  const int file = gDos.gPc->FileOpen(path, false);
  if (file < 0) return false;
  char head[sizeof kTraceMark - 1] = {};
  const long n = gDos.gPc->FileRead(file, head, sizeof head);
  gDos.gPc->FileClose(file);
  return n > 0 &&
         (n != static_cast<long>(sizeof head) || std::memcmp(head, kTraceMark, sizeof head) != 0);
}

void Flush() {
  const long length = static_cast<long>(gTrace.gUsed);
  gTrace.gUsed = 0;
  if (gTrace.gFile < 0 || length == 0) return;
  if (gDos.gPc->FileWrite(gTrace.gFile, gTrace.gPending, length) != length) GiveUp();
}

void Put(char c) {
  if (gTrace.gUsed == sizeof gTrace.gPending) Flush();
  gTrace.gPending[gTrace.gUsed++] = c;
}

void Put(const char* text) {
  while (*text != '\0') Put(*text++);
}

void PutNumber(std::uint32_t value) {
  char digits[12];
  std::snprintf(digits, sizeof digits, "%lu", static_cast<unsigned long>(value));
  Put(digits);
}

void PutHex(const std::uint8_t* bytes, std::uint32_t length) {
  for (std::uint32_t i = 0; i < length; ++i) {
    Put(kDigits[bytes[i] >> 4]);
    Put(kDigits[bytes[i] & 0xF]);
  }
}

void EndLine() {
  Put('\n');
  Flush();
}

const char* DirName(int dir) {
  return dir == kXferIn ? "in" : dir == kXferOut ? "out" : "none";
}

// The fast timer ticks about 970.86 times a second (1.03002 ms a tick).
std::uint32_t TicksToMs(std::uint32_t ticks) {
  return ticks / 100 * 103 + ticks % 100 * 103 / 100;
}

}  // namespace

void OpenDosTrace(const DosOptions& options) {
  gTrace.gFile = -1;
  gTrace.gIndex = 0;
  gTrace.gUsed = 0;
  if (options.trace_without_name) {
    PrintText("\nThe command trace needs a file name (/T FILE); the run goes on without it.");
    return;
  }
  if (options.trace[0] == '\0') return;
  std::memcpy(gTrace.gPath, options.trace, sizeof gTrace.gPath);
  gTrace.gPath[sizeof gTrace.gPath - 1] = '\0';
  if (HoldsSomethingElse(gTrace.gPath)) {
    char text[sizeof gTrace.gPath + 96];
    std::snprintf(text, sizeof text,
                  "\nThe command trace was not written: %s holds something else; the run goes "
                  "on without it.",
                  gTrace.gPath);
    PrintText(text);
    return;
  }
  gTrace.gFile = gDos.gPc->FileCreate(gTrace.gPath);
  if (gTrace.gFile < 0) {
    GiveUp();
    return;
  }
  char header[80];
  std::snprintf(header, sizeof header,
                "{\"kelvaro_trace\":1,\"edition\":\"dos\",\"program\":\"Kelvaro %d.%02d%c\"}",
                kVersionMajor, kVersionMinor, kVersionLetter);
  Put(header);
  EndLine();
}

bool DosTraceActive() {
  return gTrace.gFile >= 0;
}

void DosTraceCommand(const TagCmdIrp& irp, int dir, const char* status, std::uint32_t ticks) {
  if (gTrace.gFile < 0) return;
  Put("{\"i\":");
  PutNumber(gTrace.gIndex++);
  Put(",\"at\":\"ide");
  Put(static_cast<char>('0' + irp.DevId));
  Put("\",\"cdb\":\"");
  PutHex(irp.Cdb, kPacketLength);
  Put("\",\"dir\":\"");
  Put(DirName(dir));
  Put("\",\"length\":");
  PutNumber(irp.XferLen);
  Put(",\"timeout_ms\":");
  PutNumber(irp.TimeOut);
  Put(",\"status\":\"");
  Put(status);
  // The drive's sense is asked for by a REQUEST SENSE of its own, which has
  // its own line.
  Put("\",\"sense\":null,\"duration_ms\":");
  if (status == kTraceNotSent) {  // one of the names above, by address
    Put("null");
  } else {
    PutNumber(TicksToMs(ticks));
  }
  // A packet no drive took moved no data.
  if (dir != kXferNone && irp.pXferBuf != nullptr && status != kTraceNotSent) {
    const auto* data = static_cast<const std::uint8_t*>(irp.pXferBuf);
    if (irp.XferLen <= kDataLimit) {
      Put(",\"data\":\"");
      PutHex(data, irp.XferLen);
    } else {
      char hash[kSha256HexSize];
      Sha256HexTo(data, irp.XferLen, hash);
      Put(",\"data_sha256\":\"");
      Put(hash);
    }
    Put('"');
  }
  Put('}');
  EndLine();
}

void DosTraceOutcome(int exit_code) {
  if (gTrace.gFile < 0) return;
  char code[8];
  std::snprintf(code, sizeof code, "%d", exit_code);
  Put("{\"outcome\":{\"exit_code\":");
  Put(code);
  Put(",\"commands\":");
  PutNumber(gTrace.gIndex);
  Put("}}");
  EndLine();
  if (gTrace.gFile >= 0) gDos.gPc->FileClose(gTrace.gFile);
  gTrace.gFile = -1;
}

}  // namespace kelvaro::dos
