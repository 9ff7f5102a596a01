/*
 * Emulates the ASPI manager's request path: SendCommand reads the command code in a block's first
 * byte and routes it to adapter inquiry, SCSI execution or abort. Execute runs the command on the
 * drive at once, but keeps the result in a pending list with a due time on the virtual clock and
 * leaves the block pending. Settle later copies results into every block whose time has come and
 * signals its event. NoteWait records the program's wait limit on the command log entry of an
 * event's last request.
 */
#include "emu/windows/aspi_manager.h"

#include <algorithm>
#include <cstring>

namespace kelvaro::emu {

using namespace win32;

AspiManager::AspiManager(const AspiSpec& spec, DriveSet& drives, VirtualClock& clock)
    : spec_(spec), drives_(drives), clock_(clock) {}

Dword AspiManager::GetSupportInfo() const {
  // The status sits in the second byte and the adapter count in the low byte, so three adapters
  // give (kSsComp << 8) | 3.
  if (spec_.init_failed) return static_cast<Dword>(kSsFailedInit) << 8;
  const auto count = static_cast<Dword>(std::min<std::size_t>(spec_.adapters.size(), 255));
  return (static_cast<Dword>(kSsComp) << 8) | count;
}

Dword AspiManager::Inquiry(SrbHaInquiry& block) const {
  if (block.SRB_HaId >= spec_.adapters.size()) {
    block.SRB_Status = kSsInvalidHa;
    return kSsInvalidHa;
  }
  block.HA_Count = static_cast<std::uint8_t>(std::min<std::size_t>(spec_.adapters.size(), 255));
  block.HA_SCSI_ID = 7;
  // Blank-padding first leaves the rest of the field as spaces after the 14 copied characters.
  std::memset(block.HA_ManagerId, ' ', sizeof block.HA_ManagerId);
  std::memcpy(block.HA_ManagerId, "ASPI for WIN32", 14);
  std::memcpy(block.HA_Identifier, spec_.adapters[block.SRB_HaId].data(), 16);
  block.SRB_Status = kSsComp;
  return kSsComp;
}

Dword AspiManager::Execute(SrbExecScsiCmd& block) {
  if (block.SRB_HaId >= spec_.adapters.size()) {
    block.SRB_Status = kSsInvalidHa;
    return kSsInvalidHa;
  }
  // Only LUN 0 can reach a drive; any other LUN answers as no device.
  AttachedDrive* drive =
      block.SRB_Lun == 0 ? drives_.AtAspi(block.SRB_HaId, block.SRB_Target) : nullptr;
  if (drive == nullptr) {
    block.SRB_Status = kSsNoDevice;
    return kSsNoDevice;
  }
  // A block handed over again while it is still pending replaces the old
  // request, which then never completes. The report counts it.
  const auto reused = std::remove_if(pending_.begin(), pending_.end(),
                                     [&](const Pending& p) { return p.srb == &block; });
  if (reused != pending_.end()) ++reused_while_pending_;
  pending_.erase(reused, pending_.end());

  DataDir dir = DataDir::kNone;
  if ((block.SRB_Flags & kSrbDirIn) != 0) dir = DataDir::kIn;
  // If both direction flags are set, this later test makes the transfer outgoing.
  if ((block.SRB_Flags & kSrbDirOut) != 0) dir = DataDir::kOut;
  const std::uint32_t length = dir == DataDir::kNone ? 0 : block.SRB_BufLen;
  const std::size_t cdb_length = std::min<std::size_t>(block.SRB_CDBLen, 16);

  const std::uint64_t sent = clock_.now();
  const CommandReply reply =
      drives_.Execute(*drive, "aspi", block.CDBByte, cdb_length, dir, block.SRB_BufPointer, length);
  // Until the program is seen waiting, its limit is unknown: a posted or
  // polled request has none the manager can see.
  drives_.LastCommand().timeout_ms.reset();

  Pending p{};
  p.srb = &block;
  p.event = (block.SRB_Flags & kSrbEventNotify) != 0 ? block.SRB_PostProc : nullptr;
  // Relies on drives_.Execute having just appended this command's entry to the log.
  p.command = drives_.CommandCount() - 1;
  p.sense = reply.sense;
  switch (reply.status) {
    case CommandReply::Status::kGood:
      p.status = kSsComp;
      p.due_ms = sent + reply.duration_ms;
      break;
    case CommandReply::Status::kCheckCondition:
      p.status = kSsErr;
      // 0x02 is the SCSI CHECK CONDITION target status.
      p.target_status = 0x02;
      p.due_ms = sent + reply.duration_ms;
      break;
    case CommandReply::Status::kTimeout:
      p.status = kSsErr;
      p.ha_status = kHaStatTimeout;
      // A time-out carries no sense data, and its block completes only after the manager's give-up
      // delay.
      p.sense = {};
      p.due_ms = sent + kGiveUpMs;
      break;
  }
  block.SRB_Status = kSsPending;
  if (p.event != nullptr) command_of_event_[p.event] = p.command;
  pending_.push_back(p);
  return kSsPending;
}

// An aborted request comes back at the next moment the manager completes
// requests, with SS_ABORTED, and signals its event like any other.
Dword AspiManager::Abort(SrbAbort& block) {
  auto it = std::find_if(pending_.begin(), pending_.end(),
                         [&](const Pending& p) { return p.srb == block.SRB_ToAbort; });
  if (it == pending_.end()) {
    block.SRB_Status = kSsAbortFail;
    return kSsAbortFail;
  }
  it->status = kSsAborted;
  it->ha_status = 0;
  it->target_status = 0;
  it->sense = {};
  // Due now, so the next Settle completes it as aborted, not at its drive time.
  it->due_ms = clock_.now();
  block.SRB_Status = kSsComp;
  return kSsComp;
}

Dword AspiManager::SendCommand(void* srb) {
  auto* header = static_cast<std::uint8_t*>(srb);
  switch (header[0]) {
    case kScHaInquiry:
      return Inquiry(*static_cast<SrbHaInquiry*>(srb));
    case kScExecScsiCmd:
      return Execute(*static_cast<SrbExecScsiCmd*>(srb));
    case kScAbortSrb:
      return Abort(*static_cast<SrbAbort*>(srb));
    default:
      // The status byte follows the command code in every request block header.
      header[1] = 0x80;  // SS_INVALID_CMD
      return 0x80;
  }
}

void AspiManager::Settle(const std::function<void(Handle)>& signal) {
  const std::uint64_t now = clock_.now();
  std::vector<Pending> due;
  // The stable partition moves the due requests to the end. Those not yet due keep their order,
  // and the due ones complete in the order they were sent.
  auto split = std::stable_partition(pending_.begin(), pending_.end(),
                                     [&](const Pending& p) { return p.due_ms > now; });
  due.assign(split, pending_.end());
  pending_.erase(split, pending_.end());
  for (const Pending& p : due) {
    SrbExecScsiCmd& block = *p.srb;
    block.SRB_HaStat = p.ha_status;
    block.SRB_TargStat = p.target_status;
    if (p.status != kSsComp) {
      // Sense is copied only for failures, limited by the program's stated length, the stored 18
      // bytes and the block's sense area.
      const std::size_t n =
          std::min<std::size_t>({block.SRB_SenseLen, p.sense.size(), sizeof block.SenseArea});
      std::memcpy(block.SenseArea, p.sense.data(), n);
    }
    // The status is set after the adapter, target and sense fields, so a program polling it sees
    // the full result.
    block.SRB_Status = p.status;
    if (p.event != nullptr) signal(p.event);
  }
}

std::optional<std::uint64_t> AspiManager::DueOf(Handle event) const {
  for (const Pending& p : pending_) {
    if (p.event == event) return p.due_ms;
  }
  return std::nullopt;
}

void AspiManager::NoteWait(Handle event, Dword ms) {
  auto it = command_of_event_.find(event);
  if (it == command_of_event_.end()) return;
  CommandRecord& log = drives_.Command(it->second);
  if (ms == kInfinite) {
    log.timeout_ms.reset();
  } else {
    // A finite wait becomes the recorded time-out of that event's most recent command.
    log.timeout_ms = ms;
  }
}

}  // namespace kelvaro::emu
