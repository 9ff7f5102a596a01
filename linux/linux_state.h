// What the Linux access layer keeps between calls: the open node of each
// target drive, the outcome of the last SG_IO request, and what the run has
// said and seen so far.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/command/request.h"
#include "core/run/look_only.h"
#include "linux/json_summary.h"
#include "linux/linux_api.h"
#include "linux/options.h"

namespace kelvaro::linux_edition {

inline constexpr int kSrNodes = 16;            // sr0 .. sr15
inline constexpr int kJapaneseCodePage = 932;  // the code page a Japanese locale gives
inline constexpr std::uint8_t kSenseLength = 18;
inline constexpr std::size_t kInquiryKept = 48;  // up to the date text

// The target drive table's Linux side: which node, and its descriptor, held
// exclusively from enumeration to EndCmdApi, and what the drive answered to
// INQUIRY there.
struct SrTarget {
  std::string path;  // as the user knows it: "/dev/sr0", "/dev/cdrom"
  int fd = -1;
  unsigned char inquiry[kInquiryKept] = {};
};

// What the run has said and found: the words about the current drive, for
// the line that sums it up and for --json, and the questions --yes answered.
struct RunNotes {
  // Where the lines go: standard output and standard error, each a terminal
  // or not; with --json every line goes to standard error.
  bool stdout_terminal = true;
  bool stderr_terminal = true;
  bool json = false;
  std::string drive_words;  // said since the current drive's update began
  bool capturing = false;
  bool progress = false;                   // a progress line is being written: not words
  int progress_tenth = -1;                 // the last tenth of a transfer a log was told
  std::map<std::string, int> yes_answers;  // for the current drive, by question
  std::vector<JsonDrive> drives;           // for --json
};

struct LinuxRun {
  LinuxApi* gLinux = nullptr;
  const LinuxOptions* gOptions = nullptr;
  SrTarget gSrTarget[kMaxDrives];
  // Sense of the last request that ended in CHECK CONDITION, as the driver
  // left it, and how many bytes it wrote.
  std::uint8_t gSgSense[32]{};
  std::uint8_t gSgSenseLength = 0;
  // 1 once the missing right to send vendor commands has been reported.
  int gRawIoReported = 0;
  // Drives this release applies to that the run left alone before any check:
  // mounted, or held by another program.
  int gNotTaken = 0;
  // Why the enumeration of a listing left each drive alone, the text its
  // SeenDrive points to.
  std::string gNotTakenText[kListedDrives];
  RunNotes gNotes;
};

// The edition's state. It outlives every call: the nodes are held from the
// enumeration to EndCmdApi, the transport leaves a failed command's sense for
// the step after it, and the run's words are gathered for its summary.
extern LinuxRun gLinuxRun;

// Whether the progress line goes to a terminal (else to a log or a pipe).
bool ProgressOnTerminal();

inline LinuxApi& Os() {
  return *gLinuxRun.gLinux;
}

// "/dev/sr0" for node 0 in the device directory.
std::string NodePath(int node);

// The node of target drive `drive`, or "" when there is none.
const std::string& TargetPath(int drive);

void ResetLinuxState();

}  // namespace kelvaro::linux_edition
