// Facts about the Windows the program runs on, which the access layer's
// start-up finds and the Windows program's answers to the shared procedures
// take into account.
#pragma once

#include <cstdint>

namespace kelvaro::win32 {

extern int gIf;                // transport: 1 ASPI (Windows 95/98/Me), 0 SCSI pass-through
extern int gIntel;             // 1 when an Intel IDE driver was detected
extern int gIEEE;              // IEEE 1394 adapter (ASPI) or drive (pass-through), -1 none
extern std::uint8_t gAutoIns;  // sum of the AutoInsertNotification bytes of 1394 drives

// The Intel IDE driver behind ASPI (Windows 95/98/Me) needs its own pauses and
// progress lines.
inline bool IntelOnAspi() {
  return gIntel != 0 && gIf == 1;
}

void ResetPlatformFlags();

}  // namespace kelvaro::win32
