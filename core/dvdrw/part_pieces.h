// The DVD-RW part files as the update sends them: loaded whole into the
// image buffer, or, where the image lives in the one work buffer, a piece at
// a time just before that piece goes to the drive.
#pragma once

namespace kelvaro {

// The pieces the update sends.
inline constexpr long kPiece = 0x8000;

// Loads part `part` (0 kernel, 1 normal) for its checks: the whole file, or
// its first piece. A kernel part shorter than the 128 KiB that are sent is
// refused. 0, or -1 (after the message of a check that refused it).
int LoadPartHead(int part);

// The `length` bytes at `offset` of part `part`, ready to send: where they lie
// in the whole part, or, in the work buffer, read there now; nullptr when they
// could not be read.
unsigned char* PartPiece(int part, long offset, long length);

}  // namespace kelvaro
