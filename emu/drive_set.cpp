/*
 * Holds one drive model per scenario drive, made by the factory in scenario order, and finds each
 * drive by the kind of address it is attached at. Execute passes every command to the drive's
 * model and appends a record of it to the run's command log, which the accessors below reach by
 * index.
 */
#include "emu/drive_set.h"

namespace kelvaro::emu {

DriveSet::DriveSet(const Scenario& scenario, VirtualClock& clock, RunRecord& record,
                   const DriveFactory& make)
    : clock_(clock), record_(record) {
  for (const DriveSpec& spec : scenario.drives) {
    // The entry points into scenario.drives, so the scenario must outlive the set and its drive
    // list must not change.
    drives_.push_back({&spec, make(spec, scenario.files)});
  }
}

AttachedDrive* DriveSet::AtLetter(char letter) {
  // Each lookup returns the first drive at that address, or null when none is there.
  for (AttachedDrive& d : drives_) {
    if (d.spec->at.kind == DriveAddress::Kind::kLetter && d.spec->at.letter == letter) return &d;
  }
  return nullptr;
}

AttachedDrive* DriveSet::AtAspi(int adapter, int target) {
  for (AttachedDrive& d : drives_) {
    if (d.spec->at.kind == DriveAddress::Kind::kAspi && d.spec->at.adapter == adapter &&
        d.spec->at.target == target) {
      return &d;
    }
  }
  return nullptr;
}

AttachedDrive* DriveSet::AtIde(int position) {
  for (AttachedDrive& d : drives_) {
    if (d.spec->at.kind == DriveAddress::Kind::kIde && d.spec->at.position == position) return &d;
  }
  return nullptr;
}

AttachedDrive* DriveSet::AtSr(int node) {
  for (AttachedDrive& d : drives_) {
    if (d.spec->at.kind == DriveAddress::Kind::kSr && d.spec->at.sr == node) return &d;
  }
  return nullptr;
}

CommandReply DriveSet::Execute(AttachedDrive& drive, const std::string& transport,
                               const std::uint8_t* cdb, std::size_t cdb_length, DataDir dir,
                               std::uint8_t* data, std::uint32_t length) {
  CommandRecord log;
  log.at = drive.spec->at.text;
  log.transport = transport;
  log.cdb.assign(cdb, cdb + cdb_length);
  log.dir = DataDirName(dir);
  log.length = length;
  log.at_ms = clock_.now();
  // Only data-out blocks of at most kLoggedDataLimit bytes are copied, and before the drive runs,
  // so the log shows what the host sent.
  if (dir == DataDir::kOut && data != nullptr && length <= kLoggedDataLimit) {
    log.data.assign(data, data + length);
  }

  const CommandReply reply = drive.model->Execute(cdb, cdb_length, dir, data, length, clock_.now());
  switch (reply.status) {
    case CommandReply::Status::kGood:
      log.status = "good";
      break;
    case CommandReply::Status::kCheckCondition:
      log.status = "check-condition";
      // Of the 18 sense bytes only the key, ASC and ASCQ (bytes 2, 12 and 13) are logged.
      log.sense = std::array<std::uint8_t, 3>{reply.sense[2], reply.sense[12], reply.sense[13]};
      break;
    case CommandReply::Status::kTimeout:
      log.status = "timeout";
      break;
  }
  // The record is appended only after the drive answered; LastCommand then reaches it, so the
  // caller can fill in the rest.
  record_.commands.push_back(std::move(log));
  return reply;
}

std::vector<DriveRecord> DriveSet::States() const {
  std::vector<DriveRecord> states;
  // One state per drive, in the order the constructor made them.
  for (const AttachedDrive& d : drives_) states.push_back(d.model->State());
  return states;
}

}  // namespace kelvaro::emu
