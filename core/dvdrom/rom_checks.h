// Identifying a DVD-ROM drive by its inquiry data and by identity fields in
// its own firmware ROM, and checking the loaded image against both.
#pragma once

#include <cstdint>

#include "core/drive/drive_data.h"

namespace kelvaro {

// Reads the ROM's identity fields: 0, or -1 after the error report.
int GetDrvInfRom();

// Inquiry, ROM identity and the definition row of the drive. 0; the
// command's result when the inquiry failed; -1 when the ROM was not
// recognised. The inquiry runs on `timeout`, the one the drive's steps have
// come to; it is left at the time-out of the ROM's reads once they start.
int ChkDrvFirm2(std::uint32_t& timeout);

// 0 the update may go ahead; 1 the drive already has this version or a
// newer one; -1 drive, ROM or image do not match.
int ChkCurFirm2();

// The version the definition row's revision text names: "1.07" gives
// 0x107, "0000" gives 0.
unsigned DefinitionVersion();

void ResetDvdromState();

}  // namespace kelvaro
