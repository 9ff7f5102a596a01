#include "core/dvdrom/rom_model_table.h"

namespace kelvaro {
namespace {

constexpr RomSignature kDef = RomSignature::kDefinition;
constexpr RomSignature kSigA = RomSignature::kModelA;
constexpr RomSignature kSigB = RomSignature::kModelB;

// The rows: codes up to kRomLastReadBack, 8, 9, 10, 11, and every code above.
// clang-format off
const DvdromModel kDvdromModels[] = {
//   read back  signature  ROM CPU  image  image model  time-out
    {true,      kDef,      0,       16,    0x1000,      0},      // up to 7
    {false,     kDef,      0,       12,    0x1010,      0},      // 8
    {false,     kSigA,     16,      16,    0x1F000,     10000},  // 9
    {false,     kDef,      12,      12,    0x1C010,     0},      // 10
    {false,     kSigB,     16,      16,    0x1F000,     10000},  // 11
    {false,     kDef,      0,       16,    0x1000,      0},      // 12 and above
};
// clang-format on

}  // namespace

const DvdromModel& DvdromModelOf(int model) {
  if (model <= kRomLastReadBack) return kDvdromModels[0];
  if (model > kRomModel11) return kDvdromModels[kRomModel11 + 1 - kRomLastReadBack];
  return kDvdromModels[model - kRomLastReadBack];
}

}  // namespace kelvaro
