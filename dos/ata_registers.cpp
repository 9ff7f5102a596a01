/*
 * Reads and writes the IDE command block registers at a base port through the PC's port access,
 * keeping each status, alternate status, error and interrupt reason read in gAta so that later
 * steps can decide from the copy.
 */
#include "dos/ata_registers.h"

#include "dos/pc_hardware.h"

namespace kelvaro::dos {

constinit AtaRegisterCopies gAta{};

void AtaDselWrite(std::uint8_t value, std::uint16_t base) {
  gDos.gPc->Out8(static_cast<std::uint16_t>(base + kRegDriveHead), value);
}

std::uint8_t AtaDselRead(std::uint16_t base) {
  return gDos.gPc->In8(static_cast<std::uint16_t>(base + kRegDriveHead));
}

std::uint8_t AtaStsRead(std::uint16_t base) {
  gAta.AtaSts = gDos.gPc->In8(static_cast<std::uint16_t>(base + kRegStatus));
  return gAta.AtaSts;
}

std::uint8_t AtaAltstRead(std::uint16_t base) {
  std::uint8_t value = gDos.gPc->In8(static_cast<std::uint16_t>(base + kAltStatusOffset));
  // 7Fh without bit 7: no register there, or a floating bus.
  if ((value & 0x7F) == 0x7F) value = gDos.gPc->In8(static_cast<std::uint16_t>(base + kRegStatus));
  // The copy holds whichever register answered.
  gAta.AtaAltSts = value;
  return value;
}

std::uint8_t AtaErrRead(std::uint16_t base) {
  gAta.AtaErr = gDos.gPc->In8(static_cast<std::uint16_t>(base + kRegError));
  return gAta.AtaErr;
}

std::uint8_t AtapiIrrRead(std::uint16_t base) {
  gAta.AtapiIrr = gDos.gPc->In8(static_cast<std::uint16_t>(base + kRegReason));
  return gAta.AtapiIrr;
}

std::uint16_t ReadBcnt(std::uint16_t base) {
  const unsigned low = gDos.gPc->In8(static_cast<std::uint16_t>(base + kRegCountLow));
  const unsigned high = gDos.gPc->In8(static_cast<std::uint16_t>(base + kRegCountHigh));
  // Low byte first: low 00h and high 08h give 800h, a count of 2048.
  return static_cast<std::uint16_t>(low + 256 * high);
}

int ChkAtaFree(std::uint16_t base) {
  // A busy alternate status is checked again on the main status, whose read also updates
  // gAta.AtaSts; only busy on both gives -1.
  if ((AtaAltstRead(base) & kStsBsy) == 0) return 0;
  return (AtaStsRead(base) & kStsBsy) == 0 ? 0 : -1;
}

int PktDrqChk(std::uint16_t base) {
  // One read decides both bits, so BSY and DRQ come from the same moment.
  const std::uint8_t status = AtaAltstRead(base);
  return (status & kStsBsy) == 0 && (status & kStsDrq) != 0 ? 0 : -1;
}

void ResetAtaRegisters() {
  gAta = AtaRegisterCopies{};
}

}  // namespace kelvaro::dos
