#include "linux/linux_state.h"

#include <cstring>

namespace kelvaro::linux_edition {

SrTarget gSrTarget[kMaxDrives];
std::uint8_t gSgSense[32];
std::uint8_t gSgSenseLength = 0;
int gRawIoReported = 0;
int gNotTaken = 0;
RunNotes gNotes;
LinuxApi* gLinux = nullptr;
const LinuxOptions* gOptions = nullptr;

std::string NodePath(int node) {
  return gOptions->device_dir + "/sr" + std::to_string(node);
}

bool ProgressOnTerminal() {
  return gNotes.json ? gNotes.stderr_terminal : gNotes.stdout_terminal;
}

const std::string& TargetPath(int drive) {
  static const std::string kNone;
  return drive >= 0 && drive < kMaxDrives ? gSrTarget[drive].path : kNone;
}

void ResetLinuxState() {
  for (SrTarget& t : gSrTarget) t = SrTarget{};
  std::memset(gSgSense, 0, sizeof gSgSense);
  gSgSenseLength = 0;
  gRawIoReported = 0;
  gNotTaken = 0;
  gNotes = RunNotes{};
}

}  // namespace kelvaro::linux_edition
