// Model families. A definition row's model code says which kind of drive the
// row updates: the high nibble names the family, and the update, the listing
// and the checks all work it out with FamilyOf.
#pragma once

namespace kelvaro {

inline constexpr int kFamilyMask = 0xF000;
inline constexpr int kFamilyDvdrom = 0x0000;
inline constexpr int kFamilyDvdrw = 0x1000;

// The family of model code `model`: kFamilyDvdrom, kFamilyDvdrw, or another
// value no update serves.
constexpr int FamilyOf(int model) {
  return model & kFamilyMask;
}

}  // namespace kelvaro
