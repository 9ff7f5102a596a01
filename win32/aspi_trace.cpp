#include "win32/aspi_trace.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/command/request.h"
#include "core/trace/command_trace.h"
#include "win32/win32_state.h"

namespace kelvaro::win32 {
namespace {

constexpr std::uint8_t kCheckCondition = 0x02;

// The request whose line is still to be written. Its command is copied when
// it is sent: the block may be refilled before a posted request's end is
// learnt only by a program that lost track of it.
struct OpenRequest {
  bool open = false;
  std::string at;
  std::uint8_t cdb[16] = {};
  int cdb_length = 0;
  int dir = kXferNone;
  const void* data = nullptr;
  std::uint32_t length = 0;
  std::optional<std::uint32_t> limit_ms;
  Dword started = 0;
};

OpenRequest gOpen;

int DirOf(std::uint8_t flags) {
  if ((flags & kSrbDirIn) != 0) return kXferIn;
  if ((flags & kSrbDirOut) != 0) return kXferOut;
  return kXferNone;
}

const char* StatusOfBlock() {
  switch (gWin32.gSrb->SRB_Status) {
    case kSsComp:
      return "good";
    case kSsAborted:
      return "aborted";
    case kSsErr:
      if (gWin32.gSrb->SRB_HaStat == kHaStatTimeout) return "timeout";
      return gWin32.gSrb->SRB_TargStat == kCheckCondition ? "check-condition" : "failed";
    default:
      return "failed";
  }
}

}  // namespace

void AspiTraceSending(std::optional<std::uint32_t> limit_ms) {
  if (!TraceActive()) return;
  if (gOpen.open) AspiTraceEnded("failed");  // lost track of: never seen to end
  gOpen.open = true;
  gOpen.at =
      "ha" + std::to_string(gWin32.gSrb->SRB_HaId) + ":t" + std::to_string(gWin32.gSrb->SRB_Target);
  gOpen.cdb_length = std::min<int>(gWin32.gSrb->SRB_CDBLen, sizeof gOpen.cdb);
  std::memcpy(gOpen.cdb, gWin32.gSrb->CDBByte, sizeof gOpen.cdb);
  gOpen.dir = DirOf(gWin32.gSrb->SRB_Flags);
  gOpen.data = gWin32.gSrb->SRB_BufPointer;
  gOpen.length = gOpen.dir == kXferNone ? 0 : gWin32.gSrb->SRB_BufLen;
  gOpen.limit_ms = limit_ms;
  gOpen.started = Os().timeGetTime();
}

void AspiTraceEnded(const char* status) {
  if (!gOpen.open) return;
  gOpen.open = false;
  if (!TraceActive()) return;
  TracedCommand t;
  t.at = gOpen.at;
  t.cdb = gOpen.cdb;
  t.cdb_length = gOpen.cdb_length;
  t.dir = gOpen.dir;
  t.data = gOpen.data;
  t.length = gOpen.length;
  t.timeout_ms = gOpen.limit_ms;
  t.status = status != nullptr ? status : StatusOfBlock();
  if (std::strcmp(t.status, "check-condition") == 0) {
    t.sense = gWin32.gSrb->SenseArea;
    t.sense_length = std::min<int>(gWin32.gSrb->SRB_SenseLen, static_cast<int>(kAspiSenseLength));
  }
  // A request turned down at once never reached a drive: no time of its
  // own, and no data.
  if (std::strcmp(t.status, "not-sent") != 0) {
    t.duration_ms = Os().timeGetTime() - gOpen.started;
  } else {
    t.data = nullptr;  // nothing was moved
  }
  TraceCommand(t);
}

}  // namespace kelvaro::win32
