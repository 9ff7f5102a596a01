// What the Linux access layer keeps between calls: the open node of each
// target drive and the outcome of the last SG_IO request.
#pragma once

#include <cstdint>
#include <string>

#include "core/command/request.h"
#include "linux/linux_api.h"
#include "linux/options.h"

namespace kelvaro::linux_edition {

inline constexpr int kSrNodes = 16;  // sr0 .. sr15
inline constexpr std::uint8_t kSenseLength = 18;

// The target drive table's Linux side: which node, and its descriptor, held
// exclusively from enumeration to EndCmdApi.
struct SrTarget {
  int node = -1;
  int fd = -1;
};
extern SrTarget gSrTarget[kMaxDrives];

// Sense of the last request that ended in CHECK CONDITION, as the driver
// left it, and how many bytes it wrote.
extern std::uint8_t gSgSense[32];
extern std::uint8_t gSgSenseLength;

// 1 once the missing right to send vendor commands has been reported.
extern int gRawIoReported;

extern LinuxApi* gLinux;
extern const LinuxOptions* gOptions;

inline LinuxApi& Os() {
  return *gLinux;
}

// "/dev/sr0" for node 0 in the device directory.
std::string NodePath(int node);

void ResetLinuxState();

}  // namespace kelvaro::linux_edition
