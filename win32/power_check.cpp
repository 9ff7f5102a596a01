#include "win32/power_check.h"

#include <cstdio>

#include "core/catalogue/catalogue.h"
#include "win32/own_text.h"
#include "win32/win32_state.h"

namespace kelvaro::win32 {

bool PowerAllowsChange(const char* place) {
  if (gWin32.gIgnorePower) return true;
  SystemPowerStatus power{};
  // A Windows that cannot tell (no power management) is taken at its word.
  if (!Os().GetSystemPowerStatus(&power)) return true;
  // 255 is an unknown charge: above the limit, so it never refuses.
  if (power.ACLineStatus != kAcLineOffline || power.BatteryLifePercent >= kLowBatteryPercent) {
    return true;
  }
  const char* format =
      OwnText("low-battery",
              "\r\nThe drive at %s is not updated: the computer runs on its battery at %d %%. "
              "Connect the charger and run the update again (kelvaro --ignore-power updates on "
              "the battery).");
  char text[512];
  std::snprintf(text, sizeof text, format, place, static_cast<int>(power.BatteryLifePercent));
  PrintError(text);
  ShowMsgBox(text, kStyleWarning);
  return false;
}

}  // namespace kelvaro::win32
