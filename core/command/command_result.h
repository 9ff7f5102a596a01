// What became of one command, in the words every transport uses, and how an
// edition's ExecCmdApi turns that into the number its callers test.
#pragma once

namespace kelvaro {

enum class CmdResult {
  kGood,              // the drive completed it; or, posted, the system accepted it
  kCheckCondition,    // the drive ended it with an error status; its sense is in gCmd.gSns
  kTimeout,           // it did not end within its time-out
  kTransportFailure,  // it never reached the drive, or the system could not carry it out
};

// The numbers an edition's ExecCmdApi returns for each result. Callers test
// only for non-zero; the numbers differ between transports because the
// program always had them so.
struct ResultCodes {
  int good;
  int check_condition;
  int timeout;
  int transport_failure;
};

constexpr int CodeOf(CmdResult result, const ResultCodes& codes) {
  switch (result) {
    case CmdResult::kGood:
      return codes.good;
    case CmdResult::kCheckCondition:
      return codes.check_condition;
    case CmdResult::kTimeout:
      return codes.timeout;
    case CmdResult::kTransportFailure:
      break;
  }
  return codes.transport_failure;
}

// A drive number outside the table of target drives: nothing is sent, in
// every edition.
inline constexpr int kNotInDriveTable = -1;

}  // namespace kelvaro
