// The computer's power as Windows reports it (the scenario's battery, or AC
// power without a battery), and SetThreadExecutionState, which KERNEL32.DLL
// exports from Windows 98 and Windows 2000 on.
#include <cctype>
#include <cstring>

#include "emu/windows/emulated_windows.h"

namespace kelvaro::emu {

using namespace win32;

namespace {

// These are the Win32 codes ERROR_MOD_NOT_FOUND and ERROR_PROC_NOT_FOUND, set by the failed
// lookups below.
constexpr Dword kErrorModNotFound = 126;
constexpr Dword kErrorProcNotFound = 127;
// Battery times are reported as unknown whatever the battery; only the percentage comes from the
// scenario.
constexpr Dword kUnknownTime = 0xFFFFFFFFu;

// These are BatteryFlag bits, and they combine with one another.
constexpr std::uint8_t kBatteryHigh = 1;
constexpr std::uint8_t kBatteryLow = 2;
constexpr std::uint8_t kBatteryCritical = 4;
constexpr std::uint8_t kBatteryCharging = 8;
constexpr std::uint8_t kNoSystemBattery = 128;

// KERNEL32.DLL as GetModuleHandleA gives it, and its entry.
Handle const kKernel32Module = reinterpret_cast<Handle>(0x7C800000);
// This value is compared by identity in CallSetThreadExecutionState and is never dereferenced.
ProcAddress const kSetThreadExecutionStateEntry = reinterpret_cast<ProcAddress>(0x7C801001);

// The comparison ignores case and is true only when both strings end at the same place, so
// "KERNEL32" does not match "KERNEL32.DLL".
bool SameText(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; ++a, ++b) {
    if (std::toupper(static_cast<unsigned char>(*a)) !=
        std::toupper(static_cast<unsigned char>(*b))) {
      return false;
    }
  }
  return *a == *b;
}

// Windows 95 and NT 4.0 have no SetThreadExecutionState; Windows 98, Me, and
// 2000 and later have it.
bool HasExecutionState(const OsSpec& os) {
  // On the 9x platform, 4.10 and 4.90 pass and 4.0 fails. On NT, 5.0 and later pass and 4.0 fails.
  if (os.platform == kVerPlatformWin32Windows) return os.major > 4 || os.minor >= 10;
  return os.major >= 5;
}

}  // namespace

Handle EmulatedWindows::GetModuleHandleA(const char* name) {
  // The module name matches in any case, with or without the .DLL extension. A null or any other
  // name gives ERROR_MOD_NOT_FOUND.
  if (name != nullptr && (SameText(name, "KERNEL32.DLL") || SameText(name, "KERNEL32"))) {
    return kKernel32Module;
  }
  last_error_ = kErrorModNotFound;
  return nullptr;
}

ProcAddress EmulatedWindows::GetProcAddressByName(Handle module, const char* name) {
  // The name is compared case-sensitively. On systems without the export the lookup fails, so the
  // program has to cope with a null entry.
  if (module == kKernel32Module && name != nullptr &&
      std::strcmp(name, "SetThreadExecutionState") == 0 && HasExecutionState(scenario_.os)) {
    return kSetThreadExecutionStateEntry;
  }
  last_error_ = kErrorProcNotFound;
  return nullptr;
}

Dword EmulatedWindows::CallSetThreadExecutionState(ProcAddress entry, Dword flags) {
  if (entry != kSetThreadExecutionStateEntry) {
    throw ProgramAbort("the program calls through an address that is not an entry");
  }
  // Every call is recorded, including calls that leave the state unchanged.
  record_.execution_states.push_back({flags, clock_.now()});
  const Dword previous = execution_state_;
  // Without ES_CONTINUOUS the flags act once and the thread's state stays.
  if ((flags & kEsContinuous) != 0) execution_state_ = flags;
  return previous;
}

bool EmulatedWindows::GetSystemPowerStatus(SystemPowerStatus* status) {
  if (status == nullptr) return Fail(kErrorInvalidParameter);
  *status = SystemPowerStatus{};
  status->BatteryLifeTime = kUnknownTime;
  status->BatteryFullLifeTime = kUnknownTime;
  if (!scenario_.battery) {
    status->ACLineStatus = kAcLineOnline;
    status->BatteryFlag = kNoSystemBattery;
    status->BatteryLifePercent = kBatteryPercentUnknown;
    return true;
  }
  const BatterySpec& battery = *scenario_.battery;
  status->ACLineStatus = battery.ac ? kAcLineOnline : kAcLineOffline;
  status->BatteryLifePercent = static_cast<std::uint8_t>(battery.percent);
  // Example: 50% gives no level bit; 20% gives Low; 3% gives Low and Critical. On AC, 80% gives
  // High and Charging, and 100% gives High alone.
  if (battery.percent > 66) status->BatteryFlag |= kBatteryHigh;
  if (battery.percent < 33) status->BatteryFlag |= kBatteryLow;
  if (battery.percent < 5) status->BatteryFlag |= kBatteryCritical;
  if (battery.ac && battery.percent < 100) status->BatteryFlag |= kBatteryCharging;
  return true;
}

}  // namespace kelvaro::emu
