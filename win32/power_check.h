// A drive is not changed on a computer whose battery is nearly empty: a PC
// that dies in the middle of a re-flash leaves the drive without firmware.
#pragma once

namespace kelvaro::win32 {

// Below this charge, on the battery, a drive is not changed.
inline constexpr int kLowBatteryPercent = 30;

// Whether the drive at `place` may be changed now: false on a computer that
// runs on its battery below kLowBatteryPercent (an unknown charge never
// refuses), after a line and a warning box that name the drive and ask for
// the charger. --ignore-power (gWin32.gIgnorePower) always allows it.
bool PowerAllowsChange(const char* place);

}  // namespace kelvaro::win32
