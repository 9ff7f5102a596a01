/*
 * Wraps an emulated drive and decides, before each command reaches it, whether a configured fault
 * fails the command instead. Each fault counts the commands that match its CDB prefix and optional
 * buffer offset. It fires on match numbers nth through nth+count-1, or on every match from nth on
 * when count is 0. Once a power-off fault has struck, every later command times out without
 * reaching the drive or being counted.
 */
#include "emu/drives/fault_injector.h"

#include <algorithm>
#include <utility>

namespace kelvaro::emu {
namespace {

bool Matches(const FaultSpec& fault, const Command& c) {
  // A CDB shorter than the prefix never matches; an empty prefix matches any command.
  if (c.cdb_length < fault.cdb_prefix.size()) return false;
  if (!std::equal(fault.cdb_prefix.begin(), fault.cdb_prefix.end(), c.cdb)) return false;
  // With no offset set, the buffer offset is not looked at.
  return !fault.offset || *fault.offset == c.BufferOffset();
}

bool InWindow(const FaultSpec& fault, long long number) {
  if (number < fault.nth) return false;
  // With nth 3 and count 2, the third and fourth matching commands fail; with count 0, every match
  // from the third on fails.
  return fault.count == 0 || number < static_cast<long long>(fault.nth) + fault.count;
}

}  // namespace

FaultInjector::FaultInjector(std::unique_ptr<EmulatedDrive> drive, std::vector<FaultSpec> faults)
    : drive_(std::move(drive)), faults_(std::move(faults)), matched_(faults_.size(), 0) {}

const FaultSpec* FaultInjector::FaultFor(const Command& c) {
  const FaultSpec* hit = nullptr;
  // Every matching fault is counted even when an earlier fault already fails the command, so each
  // count stays the number of matches seen; the first fault in list order whose window holds wins.
  for (std::size_t i = 0; i < faults_.size(); ++i) {
    if (!Matches(faults_[i], c)) continue;
    ++matched_[i];
    if (hit == nullptr && InWindow(faults_[i], matched_[i])) hit = &faults_[i];
  }
  return hit;
}

CommandReply FaultInjector::Execute(const std::uint8_t* cdb, std::size_t cdb_length, DataDir dir,
                                    std::uint8_t* data, std::uint32_t length,
                                    std::uint64_t now_ms) {
  const Command c{cdb, cdb_length, dir, data, length, now_ms};
  // While powered off, FaultFor is skipped, so no fault's count moves.
  const FaultSpec* fault = powered_off_ ? nullptr : FaultFor(c);
  if (fault == nullptr && !powered_off_) {
    return drive_->Execute(cdb, cdb_length, dir, data, length, now_ms);
  }

  // The command is not carried out in any case.
  CommandReply never;
  never.status = CommandReply::Status::kTimeout;
  never.duration_ms = CommandReply::kNever;
  if (powered_off_) return never;
  CommandReply reply;
  switch (fault->reply) {
    case FaultReply::kTimeout:
      // A time-out or check condition is reported to the drive so it can mark work the command
      // belonged to; a power loss goes through PowerLoss instead.
      drive_->NoteFailedCommand(c);
      return never;
    case FaultReply::kNoAnswerReset:
      // The host gives up on the command; the drive's reset loses what it
      // was doing and says so in its sense.
      drive_->Reset();
      drive_->KeepSense(SenseData(0x06, 0x29, 0x00));
      return never;
    case FaultReply::kPowerOff:
      powered_off_ = true;
      return never;
    case FaultReply::kCheckCondition:
      drive_->NoteFailedCommand(c);
      break;
    case FaultReply::kPowerLoss:
      drive_->PowerLoss();
      break;
  }
  // Check-condition and power-loss faults both answer with the fault's own sense and keep it in
  // the drive, so a following REQUEST SENSE returns it.
  reply = CheckCondition({fault->sense[0], fault->sense[1], fault->sense[2]});
  drive_->KeepSense(reply.sense);
  return reply;
}

}  // namespace kelvaro::emu
