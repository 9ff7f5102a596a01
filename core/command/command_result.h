// What became of one command, in the words every transport uses, carried as
// it is up to the step that sent the command.
#pragma once

namespace kelvaro {

enum class CmdResult : unsigned char {
  kGood,              // the drive completed it; or, posted, the system accepted it
  kCheckCondition,    // the drive ended it with an error status; its sense is in gCmd.gSns
  kTimeout,           // it did not end within its time-out
  kTransportFailure,  // it never reached the drive, or the system could not carry it out
};

// One command's result, and whether its failure ends the whole run rather
// than only the drive's update. Which failures end the run is the
// transport's rule, as the program always had it:
//   - Windows pass-through and Linux SG_IO: none;
//   - ASPI: every failure, except a time-out of a command waited for
//     through its event;
//   - DOS (the IDE ports): every failure;
//   - every edition: a request for a drive outside the table.
// Only some steps act on it (the region read, the DVD-ROM update's
// commands); the others end the drive's update on any failure.
//
// One byte, the result below the rule's bit: a scalar, so that the 16-bit
// DOS program returns it in a register as it did the numbers before it.
enum class CmdStatus : unsigned char {};

inline constexpr unsigned kEndsRunBit = 0x80;

// `result` with the transport's rule `failure_ends_run` applied: a good
// command ends nothing.
constexpr CmdStatus StatusOf(CmdResult result, bool failure_ends_run) {
  const unsigned rule = result != CmdResult::kGood && failure_ends_run ? kEndsRunBit : 0;
  return static_cast<CmdStatus>(static_cast<unsigned>(result) | rule);
}
constexpr CmdResult ResultOf(CmdStatus status) {
  return static_cast<CmdResult>(static_cast<unsigned>(status) & ~kEndsRunBit);
}
constexpr bool EndsRun(CmdStatus status) {
  return (static_cast<unsigned>(status) & kEndsRunBit) != 0;
}
// A good command never carries the rule's bit.
constexpr bool Good(CmdStatus status) {
  return static_cast<unsigned>(status) == 0;
}
constexpr bool Failed(CmdStatus status) {
  return !Good(status);
}

inline constexpr CmdStatus kCmdGood = StatusOf(CmdResult::kGood, false);

// Where a command sent with gCmd.gNoWait stands.
enum class PostedState : unsigned char {
  kRunning,  // the system still holds it
  kEnded,    // it completed
  kFailed,   // it ended with an error
};

// A drive number outside the table of target drives: nothing is sent, in
// every edition, and the run ends.
inline constexpr CmdStatus kNotInDriveTable = StatusOf(CmdResult::kTransportFailure, true);

}  // namespace kelvaro
