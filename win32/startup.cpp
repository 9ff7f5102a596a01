#include "win32/startup.h"

#include <cstring>

#include "core/buffers.h"
#include "core/catalogue/catalogue.h"
#include "core/catalogue/message_ids.h"
#include "core/command/request.h"
#include "core/command/step_timeouts.h"
#include "win32/enumeration.h"
#include "win32/platform_flags.h"
#include "win32/win32_state.h"

namespace kelvaro::win32 {
namespace {

constexpr std::size_t kWorkBufferSize = 0x200000;
constexpr std::size_t kImageBufferNt = 0x800000;
constexpr std::size_t kParamBufferNt = 512;
constexpr std::size_t kAspiBlockSize = 0x200000;

constexpr char kIntelAccelerator[] = "SOFTWARE\\INTEL\\Intel Application Accelerator";
constexpr char kIntelUltraAta[] = "SOFTWARE\\INTEL\\Intel Ultra ATA Storage Driver";

// A zero-filled block locked for the whole run; its handle is kept for
// EndCmdApi. Null when Windows has no memory for it.
unsigned char* TakeBlock(std::size_t size, Handle& memory) {
  memory = Os().GlobalAlloc(kGmemZeroinit, size);
  if (memory == nullptr) return nullptr;
  return static_cast<unsigned char*>(Os().GlobalLock(memory));
}

void FreeBlock(Handle& memory) {
  if (memory == nullptr) return;
  Os().GlobalUnlock(memory);
  Os().GlobalFree(memory);
  memory = nullptr;
}

bool KeyExists(const char* path) {
  Hkey key = nullptr;
  if (Os().RegOpenKeyExA(HkeyLocalMachine(), path, 0, kKeyRead, &key) != 0) return false;
  Os().RegCloseKey(key);
  return true;
}

int PassThroughStartUp() {
  gWin32.gIntel = 0;
  gWin32.gPathId = gWin32.gTargetId = gWin32.gLun = 0;
  if (KeyExists(kIntelAccelerator)) ShowMsgId(kMsgIntelDriver, kStyleConsole);
  if (KeyExists(kIntelUltraAta)) {
    gWin32.gIntel = 1;
    ShowMsgId(kMsgIntelDriver, kStyleConsole);
  }
  if ((gImage.pBuff = TakeBlock(kWorkBufferSize, gWin32.gBuffMem)) == nullptr) return -1;
  gImage.gBuffSize = kWorkBufferSize;
  if ((gImage.pText = TakeBlock(kImageBufferNt, gWin32.gTextMem)) == nullptr) return -1;
  gImage.gTextSize = kImageBufferNt;
  if ((gImage.pParam = TakeBlock(kParamBufferNt, gWin32.gParamMem)) == nullptr) return -1;
  return 0;
}

bool IdentifierIs(const std::uint8_t* id, const char* eight) {
  return std::memcmp(id, eight, 8) == 0;
}

// The IEEE 1394 (SBP-2) adapter's port driver names itself so, or not at all.
bool IsIeee1394Adapter(const std::uint8_t* id) {
  static const std::uint8_t kZeros[8] = {};
  return IdentifierIs(id, "NTMAPHLP") || IdentifierIs(id, "ntmaphlp") ||
         IdentifierIs(id, "        ") || std::memcmp(id, kZeros, 8) == 0;
}

int AspiStartUp() {
  gWin32.gIntel = 0;
  gWin32.gIEEE = -1;
  unsigned char* srb_memory = nullptr;
  if ((gImage.pBuff = TakeBlock(kAspiBlockSize, gWin32.gBuffMem)) == nullptr) return -1;
  gImage.gBuffSize = kAspiBlockSize;
  if ((srb_memory = TakeBlock(kAspiBlockSize, gWin32.gSrbMem)) == nullptr) return -1;
  gWin32.gSrb = reinterpret_cast<SrbExecScsiCmd*>(srb_memory);
  if ((gImage.pText = TakeBlock(kAspiBlockSize, gWin32.gTextMem)) == nullptr) return -1;
  gImage.gTextSize = kAspiBlockSize;
  if ((gImage.pParam = TakeBlock(kAspiBlockSize, gWin32.gParamMem)) == nullptr) return -1;

  gWin32.gAspiModule = Os().LoadLibraryA("WNASPI32.DLL");
  if (gWin32.gAspiModule == nullptr) return 1;
  gWin32.gGetASPI32SupportInfo = Os().GetProcAddressByOrdinal(gWin32.gAspiModule, 1);
  gWin32.gSendASPI32Command = Os().GetProcAddressByOrdinal(gWin32.gAspiModule, 2);
  // A library without both entries cannot be called: the same as none.
  if (gWin32.gGetASPI32SupportInfo == nullptr || gWin32.gSendASPI32Command == nullptr) return 1;

  const Dword support = Os().CallGetASPI32SupportInfo(gWin32.gGetASPI32SupportInfo);
  if (((support >> 8) & 0xFF) == kSsFailedInit) return 2;
  gWin32.gHaCount = static_cast<std::uint8_t>(support & 0xFF);
  if (gWin32.gHaCount == 0) return 3;

  auto* inquiry = TakeBlock(gWin32.gHaCount * sizeof(SrbHaInquiry), gWin32.gHaInquiryMem);
  if (inquiry == nullptr) return -1;
  gWin32.gHaInquiry = reinterpret_cast<SrbHaInquiry*>(inquiry);

  // gWin32.gHaName has room for 16 adapters; adapters beyond them are not used.
  const int named = gWin32.gHaCount < kHaNameRows ? gWin32.gHaCount : kHaNameRows;
  for (int i = 0; i < named; ++i) {
    SrbHaInquiry& block = gWin32.gHaInquiry[i];
    block.SRB_Cmd = kScHaInquiry;
    block.SRB_HaId = static_cast<std::uint8_t>(i);
    Os().CallSendASPI32Command(gWin32.gSendASPI32Command, &block);
    std::memcpy(gWin32.gHaName[i], block.HA_Identifier, sizeof block.HA_Identifier);
    if (IdentifierIs(gWin32.gHaName[i], "intelata")) {
      if (gWin32.gIntel == 0) ShowMsgId(kMsgIntelDriver, kStyleConsole);
      gWin32.gIntel = 1;
    } else if (IsIeee1394Adapter(gWin32.gHaName[i])) {
      gWin32.gIEEE = i;
      ShowMsgId(kMsgIeee1394, kStyleConsole);
    }
  }
  if (gWin32.gIEEE != -1) AutoInsertCheck();
  return 0;
}

}  // namespace

int Win32InitCmdApi() {
  // Only the drives this start-up finds count.
  gWin32.gAutoIns = 0;
  OsVersionInfoA version{};
  version.dwOSVersionInfoSize = sizeof version;
  gWin32.gIf = 0;
  if (Os().GetVersionExA(&version)) {
    // Windows 95, 98 and Me reach the drives through ASPI; the NT family, and
    // anything else, through the pass-through.
    if (version.dwPlatformId == kVerPlatformWin32Windows &&
        (version.dwMinorVersion == 0 || version.dwMinorVersion == 10 ||
         version.dwMinorVersion == 90)) {
      gWin32.gIf = 1;
    }
  }
  gWin32.gStartUpResult = gWin32.gIf == 1 ? AspiStartUp() : PassThroughStartUp();
  return gWin32.gStartUpResult;
}

void Win32EndCmdApi() {
  if (gWin32.gIf == 0) {
    ReleaseMediaChangeControl();
    FreeBlock(gWin32.gParamMem);
    FreeBlock(gWin32.gTextMem);
    FreeBlock(gWin32.gBuffMem);
  } else if (!gWin32.gSrbHeld) {
    // A posted re-flash that never completed leaves its event behind: the
    // program is done with it either way. (A block the manager still holds
    // keeps its event and memory, as the drive may yet answer through them.)
    if (gWin32.gSrbEvent != nullptr) {
      Os().CloseHandle(gWin32.gSrbEvent);
      gWin32.gSrbEvent = nullptr;
    }
    FreeBlock(gWin32.gParamMem);
    FreeBlock(gWin32.gTextMem);
    FreeBlock(gWin32.gSrbMem);
    FreeBlock(gWin32.gBuffMem);
    if (gWin32.gHaCount != 0) FreeBlock(gWin32.gHaInquiryMem);
  }
  gImage.pParam = gImage.pText = gImage.pBuff = nullptr;
  gImage.gTextSize = 0;
  gImage.gBuffSize = 0;
  gWin32.gSrb = nullptr;
  gWin32.gHaInquiry = nullptr;
}

}  // namespace kelvaro::win32
