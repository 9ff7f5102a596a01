#include "win32/aspi_transport.h"

#include <cstring>
#include <optional>

#include "core/access/clock.h"
#include "core/access/command_transport.h"
#include "core/command/request.h"
#include "core/command/sense_view.h"
#include "core/command/vendor_buffers.h"
#include "core/definition/definition.h"
#include "core/drive/drive_data.h"
#include "core/dvdrw/model_table.h"
#include "win32/aspi_trace.h"
#include "win32/platform_flags.h"
#include "win32/win32_state.h"

namespace kelvaro::win32 {
namespace {

constexpr Dword kPollPauseMs = 500;
// After an abort the manager hands the block back within this long, or the
// block is given up for the rest of the run.
constexpr Dword kReleasePauseMs = 10;
constexpr Dword kReleaseLimitMs = 5000;
constexpr std::uint8_t kOpWriteBuffer = 0x3B;

std::uint8_t DirFlags(int dir) {
  switch (dir) {
    case kXferIn:
      return kSrbDirIn;
    case kXferOut:
      return kSrbDirOut;
    default:
      return 0;
  }
}

Dword Send(void* srb) {
  return Os().CallSendASPI32Command(gWin32.gSendASPI32Command, srb);
}

// Waits until the manager no longer holds the block, within `limit_ms`.
bool BlockReleased(Dword limit_ms) {
  for (Dword waited = 0; gWin32.gSrb->SRB_Status == kSsPending; waited += kReleasePauseMs) {
    if (waited >= limit_ms) return false;
    Os().Sleep(kReleasePauseMs);
  }
  return true;
}

// A request that did not complete in time still belongs to the manager,
// which may yet write its status, sense and data and signal its event.
// Before the block is filled for another command it is aborted and must
// come back; if it never does, nothing more is sent. The command left no
// sense of its own, so none from an earlier command may be blamed on it.
// True when the block came back.
bool EndUnfinished() {
  std::memset(gCmd.gSns, 0, sizeof gCmd.gSns);
  if (gWin32.gSrb->SRB_Status != kSsPending) return true;  // it ended after all
  SrbAbort abort{};
  abort.SRB_Cmd = kScAbortSrb;
  abort.SRB_HaId = gWin32.gSrb->SRB_HaId;
  abort.SRB_ToAbort = gWin32.gSrb;
  Send(&abort);
  if (BlockReleased(kReleaseLimitMs)) return true;
  gWin32.gSrbHeld = true;
  return false;
}

// A block the manager turned down at once (no such adapter or target) is
// finished: its event will never be signalled, so nothing may wait for it.
bool RejectedAtOnce(Dword sent) {
  return sent != kSsPending && gWin32.gSrb->SRB_Status != kSsPending;
}

// The outcome of a finished block.
CmdResult Completion(const TagCmdIrp& irp) {
  if (gWin32.gSrb->SRB_Status == kSsComp) return CmdResult::kGood;
  std::memcpy(gCmd.gSns, gWin32.gSrb->SenseArea, kAspiSenseLength);
  GetErrInfo();
  // Behind the Intel IDE driver a NOT READY failure counts as success for
  // every command but TEST UNIT READY.
  if (gWin32.gIntel == 1 && irp.Cdb[0] != 0 && LastSense().key == 2) return CmdResult::kGood;
  return CmdResult::kCheckCondition;
}

void FillBlock(const TagCmdIrp& irp) {
  std::memset(gWin32.gSrb, 0, sizeof *gWin32.gSrb);
  gWin32.gSrb->SRB_Cmd = kScExecScsiCmd;
  gWin32.gSrb->SRB_HaId = static_cast<std::uint8_t>(gCmd.drvid[irp.DevId].HaId);
  gWin32.gSrb->SRB_Target = static_cast<std::uint8_t>(gCmd.drvid[irp.DevId].Target);
  gWin32.gSrb->SRB_Lun = 0;
  gWin32.gSrb->SRB_BufLen = irp.XferLen;
  gWin32.gSrb->SRB_BufPointer = static_cast<std::uint8_t*>(irp.pXferBuf);
  gWin32.gSrb->SRB_SenseLen = kAspiSenseLength;
  gWin32.gSrb->SRB_CDBLen = static_cast<std::uint8_t>(irp.CdbLen);
  std::memcpy(gWin32.gSrb->CDBByte, irp.Cdb, sizeof gWin32.gSrb->CDBByte);
}

// WRITE BUFFER to a drive on the IEEE 1394 adapter, and the re-flash of a
// model that answers late after it, are polled instead of waited for.
bool Polled(const TagCmdIrp& irp) {
  const auto ha = static_cast<std::uint8_t>(gCmd.drvid[irp.DevId].HaId);
  if (static_cast<int>(ha) == gWin32.gIEEE && irp.Cdb[0] == kOpWriteBuffer) return true;
  return irp.Cdb[0] == kOpWriteBuffer && irp.Cdb[1] == kBufModeReflash &&
         DvdrwModelOf(gDrive.gModel).answers_late_after_reflash;
}

CmdResult ExecPolled(const TagCmdIrp& irp) {
  gWin32.gSrb->SRB_Flags = DirFlags(irp.XferDir);
  AspiTraceSending(irp.TimeOut != 0 ? std::optional<std::uint32_t>(irp.TimeOut) : std::nullopt);
  Send(gWin32.gSrb);
  std::uint32_t elapsed = 0;
  do {
    Os().Sleep(kPollPauseMs);
    if (irp.TimeOut != 0) {
      elapsed += kPollPauseMs;
      if (elapsed > irp.TimeOut) {
        EndUnfinished();
        AspiTraceEnded("timeout");
        return CmdResult::kTimeout;
      }
    }
  } while (gWin32.gSrb->SRB_Status == kSsPending);
  AspiTraceEnded();
  return Completion(irp);
}

CmdResult ExecWithEvent(const TagCmdIrp& irp) {
  Handle event = Os().CreateEventA(false, false);
  gWin32.gSrb->SRB_Flags = static_cast<std::uint8_t>(kSrbEventNotify | DirFlags(irp.XferDir));
  gWin32.gSrb->SRB_PostProc = event;
  const Dword limit = irp.TimeOut == 0 || gDrive.gOemId == kOemScsi ? kInfinite : irp.TimeOut;
  AspiTraceSending(gCmd.gNoWait == 1 || limit == kInfinite ? std::nullopt
                                                           : std::optional<std::uint32_t>(limit));
  const Dword sent = Send(gWin32.gSrb);
  if (RejectedAtOnce(sent)) {
    AspiTraceEnded("not-sent");
    Os().CloseHandle(event);
    std::memset(gCmd.gSns, 0, sizeof gCmd.gSns);
    return CmdResult::kTransportFailure;
  }
  if (gCmd.gNoWait == 1) {
    gWin32.gSrbEvent = event;  // AspiChkCmdEnd finishes the command
    return CmdResult::kGood;
  }
  if (Os().WaitForSingleObject(event, limit) != kWaitObject0) {
    // The manager signals the event when the aborted block comes back; an
    // event it may still signal is not closed.
    if (EndUnfinished()) Os().CloseHandle(event);
    AspiTraceEnded("timeout");
    return CmdResult::kTimeout;
  }
  AspiTraceEnded();
  const CmdResult result = Completion(irp);
  Os().CloseHandle(event);
  return result;
}

}  // namespace

CmdStatus ExecAspi(TagCmdIrp* irp) {
  // The completion mode is chosen before the block is sent, and with it
  // which failures end the run: a time-out waited for through the event
  // ends only the drive's update, every other failure the run.
  const bool polled = Polled(*irp);
  if (gWin32.gSrbHeld) {
    std::memset(gCmd.gSns, 0, sizeof gCmd.gSns);
    return StatusOf(CmdResult::kTransportFailure, true);
  }
  FillBlock(*irp);
  const CmdResult result = polled ? ExecPolled(*irp) : ExecWithEvent(*irp);
  return StatusOf(result, polled || result != CmdResult::kTimeout);
}

PostedState AspiChkCmdEnd() {
  gCmd.gNoWait = 0;
  if (gWin32.gSrbEvent == nullptr) {
    // Nothing waits on an event: the command was turned down at once, or
    // polled to its end. The block's status tells.
    if (gWin32.gSrbHeld || gWin32.gSrb->SRB_Status == kSsPending) return PostedState::kRunning;
    AspiTraceEnded();
    return gWin32.gSrb->SRB_Status == kSsComp ? PostedState::kEnded : PostedState::kFailed;
  }
  if (Os().WaitForSingleObject(gWin32.gSrbEvent, 0) != kWaitObject0) return PostedState::kRunning;
  Os().CloseHandle(gWin32.gSrbEvent);
  gWin32.gSrbEvent = nullptr;
  AspiTraceEnded();
  return gWin32.gSrb->SRB_Status == kSsComp ? PostedState::kEnded : PostedState::kFailed;
}

void AspiEndPosted() {
  gCmd.gNoWait = 0;
  if (gWin32.gSrbHeld || gWin32.gSrb == nullptr) return;
  // A request that ended before it was given up reads as it ended.
  if (gWin32.gSrb->SRB_Status != kSsPending) AspiTraceEnded();
  const bool released = gWin32.gSrb->SRB_Status != kSsPending || EndUnfinished();
  AspiTraceEnded("aborted");
  if (!released) return;  // its event may still be signalled: it stays open
  if (gWin32.gSrbEvent != nullptr) Os().CloseHandle(gWin32.gSrbEvent);
  gWin32.gSrbEvent = nullptr;
}

CmdResult AspiProbe(int ha, int target, const std::uint8_t* cdb, int cdb_length, void* buffer,
                    std::uint32_t length) {
  if (gWin32.gSrbHeld) return CmdResult::kTransportFailure;
  std::memset(gWin32.gSrb, 0, sizeof *gWin32.gSrb);
  gWin32.gSrb->SRB_Cmd = kScExecScsiCmd;
  gWin32.gSrb->SRB_HaId = static_cast<std::uint8_t>(ha);
  gWin32.gSrb->SRB_Flags = kSrbEventNotify | kSrbDirIn;
  gWin32.gSrb->SRB_Target = static_cast<std::uint8_t>(target);
  gWin32.gSrb->SRB_Lun = 0;
  gWin32.gSrb->SRB_BufLen = length;
  gWin32.gSrb->SRB_BufPointer = static_cast<std::uint8_t*>(buffer);
  gWin32.gSrb->SRB_SenseLen = 0;
  gWin32.gSrb->SRB_CDBLen = static_cast<std::uint8_t>(cdb_length);
  std::memcpy(gWin32.gSrb->CDBByte, cdb, static_cast<std::size_t>(cdb_length));

  Handle event = Os().CreateEventA(false, false);
  gWin32.gSrb->SRB_PostProc = event;
  AspiTraceSending(std::nullopt);
  const Dword sent = Send(gWin32.gSrb);
  const bool rejected = RejectedAtOnce(sent);
  if (!rejected) Os().WaitForSingleObject(event, kInfinite);
  AspiTraceEnded(rejected ? "not-sent" : nullptr);
  Os().CloseHandle(event);
  return gWin32.gSrb->SRB_Status == kSsComp ? CmdResult::kGood : CmdResult::kCheckCondition;
}

}  // namespace kelvaro::win32
