// What sets the DVD-ROM models apart, in one table beside the DVD-RW one:
// where the ROM and the image carry the model and CPU signatures, whether the
// ROM can be read back, and the update command's time-out. Model codes come
// from the update definition, so every code has a row, known or not. The
// table is small on purpose: the DOS program's stack shares its segment.
#pragma once

#include <cstdint>

namespace kelvaro {

// The DVD-ROM model codes the program tells apart: codes up to
// kRomLastReadBack, each of 8 to 11, and every code above.
inline constexpr int kRomLastReadBack = 7;
inline constexpr int kRomModel8 = 8;
inline constexpr int kRomModel9 = 9;
inline constexpr int kRomModel10 = 10;
inline constexpr int kRomModel11 = 11;

// The model and CPU signatures a ROM carries: the definition's texts (its
// enter key and reference CPU), or a binary model field (rom_signatures.h)
// with sigCpu.
enum class RomSignature : std::uint8_t { kDefinition, kModelA, kModelB };

struct DvdromModel {
  // The ROM can be read back, so a drive already holding the image is found
  // and the update is not sent.
  bool reads_back;
  RomSignature signature;
  // Bytes of the ROM's CPU signature compared; 0 for the definition's length.
  std::uint8_t rom_cpu_length;
  // Bytes of the image's model and CPU signatures compared.
  std::uint8_t image_length;
  // Where the image carries its model signature; its CPU signature follows
  // 10h bytes further in every image.
  std::uint32_t image_model_at;
  // Time-out of the update command, in ms; 0 leaves it to the platform's.
  std::uint16_t update_timeout;
};

// The model whose versions below 1.08 are refused on Windows 95/98/Me over
// ASPI. A constant, not a column: the run asks it of the definition's first
// row before any drive is looked at, and the DOS program has no room to
// spare for a lookup it needs once.
inline constexpr int kRomModelWin9xChecked = kRomModel9;

inline constexpr std::uint32_t kImageCpuAfterModel = 0x10;

// The row of model code `model`.
const DvdromModel& DvdromModelOf(int model);

}  // namespace kelvaro
