// State of the Win32 edition's access layer: the Windows it runs on, the
// transport records, the ASPI manager's entries and host adapters, the memory
// handles of the long-lived buffers and the drives held for media-change
// notification control.
#pragma once

#include <cstdint>

#include "win32/records.h"
#include "win32/win32_api.h"

namespace kelvaro::win32 {

inline constexpr int kHaNameRows = 16;
inline constexpr int kMcnRows = 26;
inline constexpr int kPlaceLength = 16;

struct Win32State {
  Win32Api* gOs = nullptr;
  int gStartUpResult = -1;  // what InitCmdApi returned; -1 before it ran

  // Facts about the Windows the program runs on, which the start-up finds and
  // the Windows program's answers to the shared procedures take into account.
  int gIf = 0;                // transport: 1 ASPI (Windows 95/98/Me), 0 SCSI pass-through
  int gIntel = 0;             // 1 when an Intel IDE driver was detected
  int gIEEE = 0;              // IEEE 1394 adapter (ASPI) or drive (pass-through), -1 none
  std::uint8_t gAutoIns = 0;  // sum of the AutoInsertNotification bytes of 1394 drives

  // Pass-through transport.
  PassThroughRecord gPassThrough{};  // stays valid after a command for GetErrInfo
  Handle gDevHandle = nullptr;       // open drive handle, one command long
  std::uint8_t gPathId = 0;
  std::uint8_t gTargetId = 0;
  std::uint8_t gLun = 0;
  // A drive letter's device refused to open for want of rights (Windows Vista
  // and later run programs without administrator rights unless asked to).
  bool gDeviceAccessDenied = false;
  char gOpenDrive = 0;  // the drive letter OpenDevice opened, for the command trace

  // ASPI transport.
  Handle gAspiModule = nullptr;
  ProcAddress gGetASPI32SupportInfo = nullptr;  // ordinal 1
  ProcAddress gSendASPI32Command = nullptr;     // ordinal 2
  SrbExecScsiCmd* gSrb = nullptr;               // the one request block
  Handle gSrbEvent = nullptr;                   // event of a command sent with gCmd.gNoWait
  // The manager kept a request block even after it was asked to end it: the
  // block, its event and the buffers it points into stay untouched and
  // allocated until the program ends, and no further command is sent.
  bool gSrbHeld = false;
  std::uint8_t gHaCount = 0;
  SrbHaInquiry* gHaInquiry = nullptr;  // gHaCount blocks
  std::uint8_t gHaName[kHaNameRows][32]{};

  // Memory handles of the buffers, for EndCmdApi.
  Handle gBuffMem = nullptr;
  Handle gTextMem = nullptr;
  Handle gParamMem = nullptr;
  Handle gSrbMem = nullptr;
  Handle gHaInquiryMem = nullptr;

  // Drives held for media-change notification control (pass-through).
  char gMcnDrive[kMcnRows]{};
  Handle gMcnHandle[kMcnRows]{};
  std::uint8_t gMcnCount = 0;

  // The command line's choices for the run.
  bool gIgnorePower = false;        // --ignore-power: a low battery does not keep a drive unchanged
  char gOnlyPlace[kPlaceLength]{};  // --drive: "E:", "ha0:t1"; "" for every drive
  bool gOnlyPlaceAnswered = false;  // the enumeration found a drive there

  // The timer period GetStartTime asked for, given back by EndTime.
  unsigned gTmPeriod = 0;

  // SetThreadExecutionState, looked up once when first needed (Windows 95
  // and NT 4.0 have none), and whether the program asked to stay awake.
  ProcAddress gSetThreadExecutionState = nullptr;
  bool gLookedUp = false;
  bool gAwake = false;
};

// The edition's state. It outlives every call: the start-up fills it, the
// transports and the hooks read it through the run, and EndCmdApi gives back
// what it holds.
extern Win32State gWin32;

inline Win32Api& Os() {
  return *gWin32.gOs;
}

void ResetWin32State();

}  // namespace kelvaro::win32
