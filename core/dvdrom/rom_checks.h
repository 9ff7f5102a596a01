// Identifying a DVD-ROM drive by its inquiry data and by identity fields in
// its own firmware ROM, and checking the loaded image against both.
#pragma once

#include <cstdint>

#include "core/drive/drive_data.h"
#include "core/run/drive_outcome.h"

namespace kelvaro {

// Reads the ROM's identity fields: 0, or -1 after the error report.
int GetDrvInfRom();

// Inquiry, ROM identity and the definition row of the drive. False when
// the drive is refused: its ROM was not recognised, or the inquiry failed
// in a way that ends the run. After any other failed inquiry the drive is
// looked at further, and the inquiry that follows finds it. The inquiry
// runs on `timeout`, the one the drive's steps have come to; it is left at
// the time-out of the ROM's reads once they start.
bool ChkDrvFirm2(std::uint32_t& timeout);

// Drive, ROM and image against the definition row and the running version.
FirmwareCheck ChkCurFirm2();

// The version the definition row's revision text names: "1.07" gives
// 0x107, "0000" gives 0.
unsigned DefinitionVersion();

void ResetDvdromState();

}  // namespace kelvaro
