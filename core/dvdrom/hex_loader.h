// Loading the DVD-ROM firmware HEX file, and the G6 patch file, into the
// image buffer.
#pragma once

#include <cstdint>

#include "core/buffers.h"

namespace kelvaro {

// The patch window: the 4 KiB of G6PATCH.HEX that go into the image.
inline constexpr std::uint32_t kPatchWindowStart = 0x20000;
inline constexpr std::uint32_t kPatchWindowEnd = 0x21000;

// Reads gDrive.gFwFile into gImage.pBuff (0xFF where no record writes) and, when it read
// cleanly, copies the first gDrive.gFwSize bytes to gImage.pText. 0 or -1.
int LoadHexToBuf();

// Reads G6PATCH.HEX and copies its window into gImage.pText. 0 or -1.
int LoadPatchToBuf();

}  // namespace kelvaro
