/*
 * Sends one SCSI command through SG_IO and turns the kernel's answer into a CmdResult. SendSgIo
 * fills an SgIoRecord, passes it to Os().SgIo, classifies the outcome, traces it and reports a
 * kernel refusal. For a CHECK CONDITION it keeps the sense in both gLinuxRun and gCmd, and after
 * any other failure it clears both, so the next step reads only this command's sense. ExecSgIo
 * adapts a TagCmdIrp to this call.
 */
#include "linux/sg_transport.h"

#include <algorithm>
#include <cstring>

#include "core/run/run_state.h"
#include "core/trace/command_trace.h"
#include "linux/linux_state.h"
#include "linux/notices.h"

namespace kelvaro::linux_edition {
namespace {

int DirectionOf(int dir) {
  switch (dir) {
    case kXferIn:
      return kSgDxferFromDev;
    case kXferOut:
      return kSgDxferToDev;
    default:
      return kSgDxferNone;
  }
}

bool RefusedByKernel(int error) {
  return error == -kErrPerm || error == -kErrAccess;
}

CmdResult ResultOf(int error, const SgIoRecord& r) {
  if (error != 0) return CmdResult::kTransportFailure;
  // The order matters: an ioctl failure is judged first, then a time-out, then other host or
  // driver faults, so a timed-out command is never taken for a CHECK CONDITION.
  if (r.host_status == kDidTimeOut || (r.driver_status & kDriverStatusMask) == kDriverTimeout) {
    return CmdResult::kTimeout;
  }
  if (r.host_status != kDidOk || (r.driver_status & kDriverStatusMask) != 0) {
    return CmdResult::kTransportFailure;
  }
  // A non-zero status or the driver's sense flag alone is enough to count as CHECK CONDITION.
  if (r.status != 0 || (r.driver_status & kDriverSense) != 0) return CmdResult::kCheckCondition;
  return CmdResult::kGood;
}

void Trace(const std::string& place, const std::uint8_t* cdb, int dir, const void* buffer,
           std::uint32_t length, int error, const SgIoRecord& r, CmdResult result) {
  if (!TraceActive()) return;
  TracedCommand t;
  t.at = place;
  t.cdb = cdb;
  t.cdb_length = r.cmd_len;
  t.dir = dir;
  t.data = buffer;
  t.length = length;
  t.timeout_ms = r.timeout;
  // A kernel refusal is traced as "refused", whatever ResultOf said.
  t.status = RefusedByKernel(error) ? "refused" : TraceStatusOf(result);
  if (result == CmdResult::kCheckCondition) {
    t.sense = r.sbp;
    t.sense_length = std::min<int>(r.sb_len_wr, kSenseLength);
  }
  // The duration is known only when the ioctl ran.
  if (error == 0) t.duration_ms = r.duration;
  TraceCommand(t);
}

void ForgetSense() {
  gLinuxRun.gSgSenseLength = 0;
  std::memset(gLinuxRun.gSgSense, 0, sizeof gLinuxRun.gSgSense);
  std::memset(gCmd.gSns, 0, sizeof gCmd.gSns);
}

}  // namespace

CmdResult SendSgIo(int fd, const std::string& place, const std::uint8_t* cdb, int cdb_length,
                   int dir, void* buffer, std::uint32_t length, std::uint32_t timeout_ms) {
  std::uint8_t sense[sizeof gLinuxRun.gSgSense] = {};
  SgIoRecord r;
  r.dxfer_direction = DirectionOf(dir);
  // A CDB longer than 16 bytes is cut to 16, so 20 becomes 16, and a negative length becomes 0.
  r.cmd_len = static_cast<std::uint8_t>(std::clamp(cdb_length, 0, 16));
  r.mx_sb_len = kSenseLength;
  // With no data direction, the caller's buffer and length are not passed at all.
  r.dxfer_len = r.dxfer_direction == kSgDxferNone ? 0 : length;
  r.dxferp = r.dxfer_direction == kSgDxferNone ? nullptr : buffer;
  r.cmdp = cdb;
  r.sbp = sense;
  r.timeout = timeout_ms;

  const int error = Os().SgIo(fd, r);
  const CmdResult result = ResultOf(error, r);
  Trace(place, cdb, dir, buffer, length, error, r, result);
  if (RefusedByKernel(error)) {
    // Linux passes only a list of harmless commands without CAP_SYS_RAWIO;
    // WRITE BUFFER is not among them. The drive never saw the command.
    NoticeNoRawIo(place);
  }
  if (result == CmdResult::kCheckCondition) {
    // The driver says how much sense it wrote; never copy past either buffer.
    gLinuxRun.gSgSenseLength = std::min<std::uint8_t>({r.sb_len_wr, kSenseLength});
    std::memset(gLinuxRun.gSgSense, 0, sizeof gLinuxRun.gSgSense);
    std::memcpy(gLinuxRun.gSgSense, sense, gLinuxRun.gSgSenseLength);
    std::memset(gCmd.gSns, 0, sizeof gCmd.gSns);
    std::memcpy(gCmd.gSns, gLinuxRun.gSgSense, gLinuxRun.gSgSenseLength);
  } else if (result != CmdResult::kGood) {
    // The command did not complete (refused, time-out, reset, a lost
    // device): whatever sense the buffer holds does not belong to it.
    ForgetSense();
  }
  return result;
}

CmdResult ExecSgIo(TagCmdIrp* irp) {
  const SrTarget& target = gLinuxRun.gSrTarget[irp->DevId];
  // A zero TimeOut means the default time-out.
  const std::uint32_t timeout = irp->TimeOut == 0 ? kDefaultTimeoutMs : irp->TimeOut;
  return SendSgIo(target.fd, target.path, irp->Cdb, irp->CdbLen, irp->XferDir, irp->pXferBuf,
                  irp->XferLen, timeout);
}

}  // namespace kelvaro::linux_edition
