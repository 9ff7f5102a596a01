/*
 * Helpers over the single LinuxRun state: the node path of an sr number, where the progress line
 * lands, a bounds-checked target path, and a reset of what one run gathers.
 */
#include "linux/linux_state.h"

#include <cstring>

namespace kelvaro::linux_edition {

LinuxRun gLinuxRun;

std::string NodePath(int node) {
  return gLinuxRun.gOptions->device_dir + "/sr" + std::to_string(node);
}

bool ProgressOnTerminal() {
  return gLinuxRun.gNotes.json ? gLinuxRun.gNotes.stderr_terminal
                               : gLinuxRun.gNotes.stdout_terminal;
}

const std::string& TargetPath(int drive) {
  static const std::string kNone;
  return drive >= 0 && drive < kMaxDrives ? gLinuxRun.gSrTarget[drive].path : kNone;
}

// Leaves gLinux, gOptions and gNotTakenText as they are.
void ResetLinuxState() {
  for (SrTarget& t : gLinuxRun.gSrTarget) t = SrTarget{};
  std::memset(gLinuxRun.gSgSense, 0, sizeof gLinuxRun.gSgSense);
  gLinuxRun.gSgSenseLength = 0;
  gLinuxRun.gRawIoReported = 0;
  gLinuxRun.gNotTaken = 0;
  gLinuxRun.gNotes = RunNotes{};
}

}  // namespace kelvaro::linux_edition
