// What the Linux kernel lets through SG_IO without CAP_SYS_RAWIO on a node
// opened for writing: the reading and harmless commands. WRITE BUFFER is not
// one of them, so a user without the right gets EPERM before the drive sees
// the command. Shared by the emulated Linux and the SG_IO test library.
#pragma once

#include <cstdint>

namespace kelvaro::emu {

inline bool AllowedWithoutRawIo(std::uint8_t opcode) {
  switch (opcode) {
    case 0x00:  // TEST UNIT READY
    case 0x03:  // REQUEST SENSE
    case 0x12:  // INQUIRY
    case 0x1B:  // START STOP UNIT
    case 0x3C:  // READ BUFFER
    case 0xA4:  // REPORT KEY
      return true;
    default:
      return false;
  }
}

}  // namespace kelvaro::emu
