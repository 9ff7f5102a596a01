/*
 * This code emulates the Windows calls not tied to files, devices or power: console output,
 * message boxes, the version, the registry, events and waits, the multimedia timer, global memory
 * and the two WNASPI32.DLL entries. Every kernel object lives in objects_ under a number from
 * NewHandle, and Get<T> finds it only when the handle holds that kind. Emulated time moves only
 * through AdvanceTo, which calls Settle so that ASPI requests due by then complete and signal
 * their events. timeGetTime and each ASPI send settle as well. Console bytes and boxes go to the
 * run record and, if one is set, to the listener.
 */
#include "emu/windows/emulated_windows.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace kelvaro::emu {

using namespace win32;

namespace {

// The low four bits of a MessageBox type choose its buttons. Only OK/Cancel and Yes/No count as
// questions; any other button set is answered with IDOK.
constexpr unsigned kButtonsMask = 0x0F;
constexpr unsigned kButtonsOkCancel = 0x01;
constexpr unsigned kButtonsYesNo = 0x04;
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdNo = 7;
// TIMERR_NOCANDO is returned for a period of zero.
constexpr unsigned kTimerNoCanDo = 97;

// The two entries of WNASPI32.DLL, as the addresses GetProcAddress gives.
ProcAddress const kGetSupportInfoEntry = reinterpret_cast<ProcAddress>(0x7E001);
// These entries are only compared by the Call methods and are never dereferenced.
ProcAddress const kSendCommandEntry = reinterpret_cast<ProcAddress>(0x7E002);

bool SameNameIgnoringCase(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; ++a, ++b) {
    if (std::toupper(static_cast<unsigned char>(*a)) !=
        std::toupper(static_cast<unsigned char>(*b))) {
      return false;
    }
  }
  return *a == *b;
}

}  // namespace

EmulatedWindows::EmulatedWindows(const Scenario& scenario, VirtualClock& clock, RunRecord& record,
                                 DriveSet& drives)
    : scenario_(scenario),
      clock_(clock),
      record_(record),
      drives_(drives),
      registry_(scenario.registry),
      interrupt_(scenario.interrupt) {
  // The ASPI manager exists only when the scenario has ASPI with its DLL. Without it, LoadLibraryA
  // fails and waits find no ASPI due times.
  if (scenario.aspi && scenario.aspi->dll) {
    aspi_ = std::make_unique<AspiManager>(*scenario.aspi, drives, clock);
  }
}

Handle EmulatedWindows::NewHandle(Object object) {
  // Handles start at 0x1000 and rise by 4. They are never reused within a run, so a closed handle
  // stays invalid.
  const std::uintptr_t handle = next_handle_;
  next_handle_ += 4;
  objects_.emplace(handle, std::move(object));
  return reinterpret_cast<Handle>(handle);
}

bool EmulatedWindows::Fail(Dword error) {
  last_error_ = error;
  return false;
}

void EmulatedWindows::Settle() {
  if (!aspi_) return;
  // Completed requests signal the event objects they name. An event handle that is no longer an
  // open event is skipped.
  aspi_->Settle([this](Handle event) {
    if (EventObject* e = Get<EventObject>(event)) e->signalled = true;
  });
}

void EmulatedWindows::AdvanceTo(std::uint64_t ms) {
  clock_.AdvanceTo(ms);
  Settle();
}

// Console and boxes.

void EmulatedWindows::WriteStdout(const char* bytes, std::size_t length) {
  record_.console.append(bytes, length);
  if (listener_ != nullptr) listener_->Console(bytes, length);
}

int EmulatedWindows::MessageBoxA(Handle, const char* text, const char* caption, unsigned type) {
  BoxRecord box;
  box.caption = caption != nullptr ? caption : "Error";
  box.flags = type;
  box.text = text != nullptr ? text : "";
  box.at_ms = clock_.now();
  // The console length at this moment places the box among the console text.
  box.console_offset = record_.console.size();

  const unsigned buttons = type & kButtonsMask;
  if (buttons == kButtonsOkCancel || buttons == kButtonsYesNo) {
    // A question: the person answers from the scenario's list, in order.
    if (next_answer_ < scenario_.answers.size()) {
      box.answer = scenario_.answers[next_answer_++];
    } else {
      box.answer = buttons == kButtonsYesNo ? kIdNo : kIdCancel;
      record_.answers_exhausted = true;
    }
  } else {
    box.answer = kIdOk;
  }
  record_.boxes.push_back(box);
  if (listener_ != nullptr) listener_->Box(box);
  return box.answer;
}

bool EmulatedWindows::GetVersionExA(OsVersionInfoA* info) {
  // The caller must set dwOSVersionInfoSize to exactly sizeof(OsVersionInfoA); any other size
  // fails.
  if (info == nullptr || info->dwOSVersionInfoSize != sizeof(OsVersionInfoA)) {
    return Fail(kErrorInvalidParameter);
  }
  info->dwMajorVersion = scenario_.os.major;
  info->dwMinorVersion = scenario_.os.minor;
  // The build number is always 0 and the service-pack string always empty.
  info->dwBuildNumber = 0;
  info->dwPlatformId = scenario_.os.platform;
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  return true;
}

unsigned EmulatedWindows::GetOEMCP() {
  return scenario_.codepage;
}

// Registry.

long EmulatedWindows::RegOpenKeyExA(Hkey root, const char* sub_key, Dword, Dword, Hkey* result) {
  // Options and sam are ignored, and the registry's result code is passed back as is.
  return registry_.Open(root, sub_key, result);
}
long EmulatedWindows::RegCloseKey(Hkey key) {
  return registry_.Close(key);
}
long EmulatedWindows::RegQueryInfoKeyA(Hkey key, Dword* sub_keys) {
  return registry_.QueryInfo(key, sub_keys);
}
long EmulatedWindows::RegEnumKeyExA(Hkey key, Dword index, char* name, Dword* name_length) {
  return registry_.EnumKey(key, index, name, name_length);
}
long EmulatedWindows::RegQueryValueExA(Hkey key, const char* value_name, Dword* type,
                                       unsigned char* data, Dword* data_length) {
  return registry_.QueryValue(key, value_name, type, data, data_length);
}

// Events, waits and time.

Handle EmulatedWindows::CreateEventA(bool manual_reset, bool initial_state) {
  return NewHandle(EventObject{manual_reset, initial_state});
}

Dword EmulatedWindows::WaitForSingleObject(Handle handle, Dword milliseconds) {
  EventObject* event = Get<EventObject>(handle);
  if (event == nullptr) {
    last_error_ = kErrorInvalidHandle;
    return kWaitFailed;
  }
  // A zero-time poll is not reported to the ASPI manager; only a real wait is.
  if (aspi_ && milliseconds != 0) aspi_->NoteWait(handle, milliseconds);
  // Settling first lets a request already due signal its event before the check below.
  Settle();
  if (!event->signalled) {
    const auto due = aspi_ ? aspi_->DueOf(handle) : std::nullopt;
    const std::uint64_t now = clock_.now();
    // Example: now is 1000 and a request is due at 1500. A 1000 ms wait jumps the clock to 1500
    // and succeeds. A 300 ms wait moves the clock to 1300 and returns WAIT_TIMEOUT. A zero wait
    // returns WAIT_TIMEOUT without moving time.
    if (due && (milliseconds == kInfinite || *due <= now + milliseconds)) {
      AdvanceTo(*due);
      event = Get<EventObject>(handle);
    } else if (milliseconds == kInfinite) {
      // Waiting forever with nothing due would hang, so the run is aborted instead.
      throw ProgramAbort("the program waits without limit for an event nothing will signal");
    } else {
      AdvanceTo(now + milliseconds);
      return kWaitTimeout;
    }
  }
  // An auto-reset event clears when a wait succeeds on it; a manual-reset event stays signalled.
  if (!event->manual_reset) event->signalled = false;
  return kWaitObject0;
}

void EmulatedWindows::Sleep(Dword milliseconds) {
  AdvanceTo(clock_.now() + milliseconds);
}

// The emulated timer grants a 1 ms period.
unsigned EmulatedWindows::timeBeginPeriod(unsigned period) {
  // Any period of 1 ms or more is granted and no state is kept, so timeEndPeriod gives the same
  // answer as timeBeginPeriod.
  return period >= 1 ? kTimerNoError : kTimerNoCanDo;
}
unsigned EmulatedWindows::timeEndPeriod(unsigned period) {
  return timeBeginPeriod(period);
}

Dword EmulatedWindows::timeGetTime() {
  // The time is read before settling, so the value returned is the one from before due requests
  // complete.
  const Dword now = clock_.Read();
  Settle();
  return now;
}

// Global memory.

Handle EmulatedWindows::GlobalAlloc(unsigned, std::size_t bytes) {
  ++global_allocs_;
  // global_alloc_fails names the one call, counting from 1, that fails. With 3, only the third
  // GlobalAlloc returns null; with 0, none fail. Flags are ignored and every block is zero-filled.
  if (global_allocs_ == scenario_.global_alloc_fails) {
    last_error_ = kErrorNotEnoughMemory;
    return nullptr;
  }
  return NewHandle(MemoryObject{GlobalBlock(bytes)});
}

void* EmulatedWindows::GlobalLock(Handle memory) {
  MemoryObject* m = Get<MemoryObject>(memory);
  if (m == nullptr) return nullptr;
  // No lock count is kept. Each lock returns the same pointer, and unlocking only checks the
  // handle.
  return m->bytes.data();
}

bool EmulatedWindows::GlobalUnlock(Handle memory) {
  return Get<MemoryObject>(memory) != nullptr;
}

Handle EmulatedWindows::GlobalFree(Handle memory) {
  // As GlobalFree does, this returns the handle itself on failure and null on success.
  if (Get<MemoryObject>(memory) == nullptr) return memory;
  objects_.erase(reinterpret_cast<std::uintptr_t>(memory));
  return nullptr;
}

std::size_t EmulatedWindows::held_memory_blocks() const {
  return static_cast<std::size_t>(
      std::count_if(objects_.begin(), objects_.end(),
                    [](const auto& o) { return std::holds_alternative<MemoryObject>(o.second); }));
}

// Libraries: only the ASPI manager is there to be loaded.

Handle EmulatedWindows::LoadLibraryA(const char* name) {
  // Only WNASPI32.DLL loads, in any case, and only when the ASPI manager exists. Each call gives a
  // new module handle that must be closed.
  if (!aspi_ || name == nullptr || !SameNameIgnoringCase(name, "WNASPI32.DLL")) {
    last_error_ = kErrorFileNotFound;
    return nullptr;
  }
  return NewHandle(ModuleObject{});
}

ProcAddress EmulatedWindows::GetProcAddressByOrdinal(Handle module, unsigned ordinal) {
  if (Get<ModuleObject>(module) == nullptr) return nullptr;
  // Ordinal 1 is GetASPI32SupportInfo and ordinal 2 is SendASPI32Command; any other ordinal gives
  // null.
  if (ordinal == 1) return kGetSupportInfoEntry;
  if (ordinal == 2) return kSendCommandEntry;
  return nullptr;
}

Dword EmulatedWindows::CallGetASPI32SupportInfo(ProcAddress entry) {
  // Calling through anything other than its own entry aborts the run, as the call would crash on
  // Windows.
  if (entry != kGetSupportInfoEntry || !aspi_)
    throw ProgramAbort("the program calls through an address that is not an entry");
  return aspi_->GetSupportInfo();
}

Dword EmulatedWindows::CallSendASPI32Command(ProcAddress entry, void* srb) {
  if (entry != kSendCommandEntry || !aspi_)
    throw ProgramAbort("the program calls through an address that is not an entry");
  // Settling before sending lets earlier requests that are due complete first.
  Settle();
  const std::size_t before = drives_.CommandCount();
  const Dword status = aspi_->SendCommand(srb);
  // The request is on its way to the drive: an event that follows it finds
  // the program between sending it and seeing it complete.
  if (drives_.CommandCount() > before) {
    const CommandRecord& sent = drives_.LastCommand();
    AfterCommand(sent.cdb.data(), sent.cdb.size());
  }
  return status;
}

}  // namespace kelvaro::emu
