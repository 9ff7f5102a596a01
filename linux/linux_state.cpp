#include "linux/linux_state.h"

#include <cstring>

namespace kelvaro::linux_edition {

SrTarget gSrTarget[kMaxDrives];
std::uint8_t gSgSense[32];
std::uint8_t gSgSenseLength = 0;
int gRawIoReported = 0;
LinuxApi* gLinux = nullptr;
const LinuxOptions* gOptions = nullptr;

std::string NodePath(int node) {
  return gOptions->device_dir + "/sr" + std::to_string(node);
}

void ResetLinuxState() {
  for (SrTarget& t : gSrTarget) t = SrTarget{};
  std::memset(gSgSense, 0, sizeof gSgSense);
  gSgSenseLength = 0;
  gRawIoReported = 0;
}

}  // namespace kelvaro::linux_edition
