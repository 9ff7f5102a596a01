/*
 * Writes the command trace as JSON lines to a file kept in a file-local record. OpenTrace refuses
 * a path that holds something other than a trace, OpenTraceOn writes the header, TraceCommand adds
 * one numbered line per command, and TraceOutcome writes the exit code and command count and
 * closes the file. A failed write closes the file and says so once; every later call then finds a
 * null file and does nothing.
 */
#include "core/trace/command_trace.h"

#include <cstdio>
#include <cstring>

#include "core/catalogue/catalogue.h"
#include "core/command/request.h"
#include "core/run/run_state.h"
#include "core/trace/json_string.h"
#include "core/trace/sha256.h"

namespace kelvaro {
namespace {

// The trace of the run: open from the start of the run (OpenTrace) to its
// end, while each command the transports carry out adds a line.
struct Trace {
  std::FILE* gTraceFile = nullptr;
  std::string gTracePath;
  // Number of the next command line, starting at 0; TraceOutcome reports it as the command count.
  std::uint32_t gTraceIndex = 0;
};
Trace gTrace;

// Two lowercase digits per byte, high nibble first: byte 3Ah gives "3a".
std::string Hex(const void* bytes, std::size_t length) {
  static constexpr char kDigits[] = "0123456789abcdef";
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  std::string out;
  out.reserve(length * 2);
  for (std::size_t i = 0; i < length; ++i) {
    out += kDigits[p[i] >> 4];
    out += kDigits[p[i] & 0xF];
  }
  return out;
}

const char* DirName(int dir) {
  switch (dir) {
    case kXferIn:
      return "in";
    case kXferOut:
      return "out";
    default:
      return "none";
  }
}

// Writing failed (disk full, the medium gone): said once, and the run goes
// on without the trace.
void GiveUp() {
  // Closing and nulling the pointer turns every later write into a no-op, so this message appears
  // only once.
  if (gTrace.gTraceFile != nullptr) std::fclose(gTrace.gTraceFile);
  gTrace.gTraceFile = nullptr;
  const std::string text = "\r\nThe command trace could not be written to " + gTrace.gTracePath +
                           "; the run goes on without it.";
  PrintError(text.c_str());
}

// `path` holds a file that is not empty and is not a command trace.
bool HoldsSomethingElse(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  // One byte short of kTraceMark's size: the mark without its terminating zero.
  char head[sizeof kTraceMark - 1] = {};
  const std::size_t n = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  // A file that cannot be opened or is empty counts as free; one shorter than the mark, or whose
  // head differs from it, holds something else, so a 5-byte file gives true.
  return n != 0 && (n != sizeof head || std::memcmp(head, kTraceMark, sizeof head) != 0);
}

void WriteLine(const std::string& line) {
  if (gTrace.gTraceFile == nullptr) return;
  // The flush after each line puts every command out before the next one is sent.
  if (std::fputs(line.c_str(), gTrace.gTraceFile) < 0 ||
      std::fputc('\n', gTrace.gTraceFile) == EOF || std::fflush(gTrace.gTraceFile) != 0) {
    GiveUp();
  }
}

}  // namespace

const char* TraceStatusOf(CmdResult result) {
  switch (result) {
    case CmdResult::kGood:
      return "good";
    case CmdResult::kCheckCondition:
      return "check-condition";
    case CmdResult::kTimeout:
      return "timeout";
    case CmdResult::kTransportFailure:
      break;
  }
  return "failed";
}

void OpenTrace(const std::string& path, const char* edition) {
  gTrace.gTraceIndex = 0;
  gTrace.gTracePath = path;
  // Cleared so that a refused path leaves TraceActive false and every writer idle.
  gTrace.gTraceFile = nullptr;
  if (HoldsSomethingElse(path)) {
    const std::string text = "\r\nThe command trace was not written: " + path +
                             " holds something else; the run goes on without it.";
    PrintError(text.c_str());
    return;
  }
  OpenTraceOn(std::fopen(path.c_str(), "wb"), path, edition);
}

void OpenTraceOn(std::FILE* file, const std::string& path, const char* edition) {
  gTrace.gTraceIndex = 0;
  gTrace.gTracePath = path;
  gTrace.gTraceFile = file;
  if (gTrace.gTraceFile == nullptr) {
    GiveUp();
    return;
  }
  // 160 bytes hold the fixed text, the version and a short edition name; snprintf cuts anything
  // longer.
  char header[160];
  std::snprintf(header, sizeof header,
                "{\"kelvaro_trace\":1,\"edition\":\"%s\",\"program\":\"Kelvaro %d.%02d%c\"}",
                edition, kVersionMajor, kVersionMinor, kVersionLetter);
  WriteLine(header);
}

bool TraceActive() {
  return gTrace.gTraceFile != nullptr;
}

void TraceCommand(const TracedCommand& c) {
  if (gTrace.gTraceFile == nullptr) return;
  // Built by appending only: GCC 12 warns falsely (-Wrestrict) on a literal
  // added to a temporary string in an optimised build.
  std::string line = "{\"i\":";
  line += std::to_string(gTrace.gTraceIndex++);
  line += ",\"at\":";
  line += JsonString(c.at);
  line += ",\"cdb\":\"";
  line += Hex(c.cdb, static_cast<std::size_t>(c.cdb_length));
  line += "\",\"dir\":\"";
  line += DirName(c.dir);
  line += "\",\"length\":";
  line += std::to_string(c.length);
  line += ",\"timeout_ms\":";
  // An absent time-out is written as JSON null, as is an absent duration below.
  line += c.timeout_ms ? std::to_string(*c.timeout_ms) : std::string("null");
  line += ",\"status\":\"";
  line += c.status;
  line += "\",\"sense\":";
  if (c.sense != nullptr && c.sense_length > 0) {
    line += '"';
    line += Hex(c.sense, static_cast<std::size_t>(c.sense_length));
    line += '"';
  } else {
    line += "null";
  }
  line += ",\"duration_ms\":";
  line += c.duration_ms ? std::to_string(*c.duration_ms) : std::string("null");
  // Data is traced only for a transfer that has a buffer: up to kTraceDataLimit bytes in full, so
  // 256 bytes become 512 hex digits, and 257 or more as their SHA-256.
  if (c.dir != kXferNone && c.data != nullptr) {
    if (c.length <= kTraceDataLimit) {
      line += ",\"data\":\"";
      line += Hex(c.data, c.length);
    } else {
      line += ",\"data_sha256\":\"";
      line += Sha256Hex(static_cast<const std::uint8_t*>(c.data), c.length);
    }
    line += '"';
  }
  line += '}';
  WriteLine(line);
}

void TraceOutcome(int exit_code) {
  if (gTrace.gTraceFile == nullptr) return;
  WriteLine("{\"outcome\":{\"exit_code\":" + std::to_string(exit_code) +
            ",\"commands\":" + std::to_string(gTrace.gTraceIndex) + "}}");
  // WriteLine may already have given up and closed the file.
  if (gTrace.gTraceFile != nullptr) {
    // A failed close can lose buffered lines, so it is reported; the pointer is nulled first so
    // that GiveUp does not close the file again.
    if (std::fclose(gTrace.gTraceFile) != 0) {
      gTrace.gTraceFile = nullptr;
      GiveUp();
    }
    gTrace.gTraceFile = nullptr;
  }
}

}  // namespace kelvaro
