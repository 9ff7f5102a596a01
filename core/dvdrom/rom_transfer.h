// The DVD-ROM update's work on the drive: the image in blocks, the re-flash
// and the wait for it, and reading the ROM back.
#pragma once

#include <cstdint>

#include "core/command/command_result.h"

namespace kelvaro {

// The image in 32 KiB blocks and a final 4 KiB + 16-byte block. 0 or -1.
int FwXfer();

// Starts the re-flash and waits for it with a countdown. Good when the drive
// took the command (posted: and ended it without an error). `timeout` is left at the one for the
// commands after it that state none: the update command's own, or on DOS, where that one is the
// whole re-flash's, a short one.
CmdStatus FwUpdate(std::uint32_t& timeout);

// Reads the first `count` bytes of the ROM back and compares them with the
// image: 0 equal; -1, -2, -3 a difference in the first 1 KiB, the rest of the
// first block, a later block; -4 a failed read.
int RomVerify(long count);

// Where the last byte that FwXfer sends from gImage.pText ends, for an image of
// `size` bytes (at least 4 KiB): a 32 KiB block may reach past the image and
// its 16-byte trailer.
unsigned long TransferEnd(unsigned long size);

// The 4-character tag written behind the image for the drive, or nullptr
// where the edition writes none.
const char* BlockTag();

}  // namespace kelvaro
