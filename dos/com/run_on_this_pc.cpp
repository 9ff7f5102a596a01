#include "dos/com/run_on_this_pc.h"

#include <cstdint>

#include "dos/com/dos_services.h"
#include "dos/com/real_pc.h"
#include "dos/dos_edition.h"
#include "dos/dos_options.h"

namespace kelvaro::dos::com {
namespace {

constexpr char kVirtual8086Refusal[] =
    "\r\nKELVARO.COM cannot run in virtual 8086 mode (EMM386, QEMM or a Windows DOS box)."
    "\r\nStart the PC in plain DOS, without a memory manager, and run it again.\r\n";

// The command line as DOS left it in the program's PSP, at offset 80h of the
// one segment: its length, then its characters.
[[gnu::noinline]] DosOptions ReadCommandLine() {
  std::uintptr_t at = 0x80;
  // The compiler is not to reason about what lies at a fixed small address.
  asm("" : "+r"(at));
  const auto* tail = reinterpret_cast<const volatile unsigned char*>(at);
  char text[128];
  const int length = tail[0] > 126 ? 126 : tail[0];
  for (int i = 0; i < length; ++i) text[i] = static_cast<char>(tail[1 + i]);
  DosOptions options;
  ReadDosCommandTail(text, length, options);
  return options;
}

}  // namespace

int RunOnThisPc() {
  if (InVirtual8086Mode()) {
    DosWrite(1, kVirtual8086Refusal, sizeof kVirtual8086Refusal - 1);
    return 1;
  }
  RealPc pc;
  pc.InstallBreakHandlers();
  const int code = RunDosProgram(pc, ReadCommandLine());
  pc.RestoreBreakHandlers();
  return code;
}

}  // namespace kelvaro::dos::com
