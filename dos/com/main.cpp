// KELVARO.COM: the DOS edition on the PC it runs on.
#include <cstring>

#include "dos/com/dos_services.h"
#include "dos/com/real_pc.h"
#include "dos/dos_edition.h"

namespace {

constexpr char kVirtual8086Refusal[] =
    "\r\nKELVARO.COM cannot run in virtual 8086 mode (EMM386, QEMM or a Windows DOS box)."
    "\r\nStart the PC in plain DOS, without a memory manager, and run it again.\r\n";

}  // namespace

// Called by the start-up code; the result is the exit code.
extern "C" int KelvaroComMain() {
  using namespace kelvaro::dos::com;
  if (InVirtual8086Mode()) {
    DosWrite(1, kVirtual8086Refusal, sizeof kVirtual8086Refusal - 1);
    return 1;
  }
  RealPc pc;
  pc.InstallBreakHandlers();
  const int code = kelvaro::dos::RunDosProgram(pc);
  pc.RestoreBreakHandlers();
  return code;
}
