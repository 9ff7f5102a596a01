// The maker's vendor uses of WRITE BUFFER (3Bh) and READ BUFFER (3Ch): the
// mode in CDB byte 1 and the buffer id in byte 2 select what a drive does
// with the data. The program and the emulated drives share these names so
// that both sides of the wire read the same.
#pragma once

#include <cstdint>

namespace kelvaro {

// Modes.
inline constexpr std::uint8_t kBufModeRom =
    0x01;  // DVD-ROM: update mode, blocks, re-flash, read-back
inline constexpr std::uint8_t kBufModeDriveInfo = 0x02;  // DVD-RW: read the drive information block
inline constexpr std::uint8_t kBufModeEnterKernel =
    0x04;  // DVD-RW: switch to the kernel (flashing) mode
inline constexpr std::uint8_t kBufModeReflash =
    0x05;  // DVD-RW: switch back, re-flashing what arrived
inline constexpr std::uint8_t kBufModePiece = 0x07;  // DVD-RW: one piece of a firmware part

// Buffer ids of the DVD-ROM family (mode kBufModeRom).
inline constexpr std::uint8_t kBufIdEnterUpdate = 0x30;  // enter the update mode
inline constexpr std::uint8_t kBufIdReflash = 0x42;      // start the re-flash
inline constexpr std::uint8_t kBufIdRomImage = 0x80;     // read back the ROM
inline constexpr std::uint8_t kBufIdBlock = 0xFF;        // one block of the image

// Buffer ids of the DVD-RW family.
inline constexpr std::uint8_t kBufIdNormalPart = 0xF0;  // a piece of the normal part
inline constexpr std::uint8_t kBufIdDriveInfo = 0xF1;   // the 48-byte drive information block
inline constexpr std::uint8_t kBufIdKernelPart = 0xFE;  // a piece of the kernel part
inline constexpr std::uint8_t kBufIdControl = 0xFF;     // the mode switches' parameter block

}  // namespace kelvaro
