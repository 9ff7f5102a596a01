/*
 * Runs the DOS program from start to end. It refuses to start in virtual 8086 mode, reads the
 * command tail into options, and runs the DOS edition between installing and restoring the PC's
 * break handlers.
 */
#include "dos/com/run_on_this_pc.h"

#include "dos/com/dos_services.h"
#include "dos/com/real_pc.h"
#include "dos/dos_edition.h"
#include "dos/dos_options.h"

namespace kelvaro::dos::com {
namespace {

constexpr char kVirtual8086Refusal[] =
    "\r\nKELVARO.COM cannot run in virtual 8086 mode (EMM386, QEMM or a Windows DOS box)."
    "\r\nStart the PC in plain DOS, without a memory manager, and run it again.\r\n";

}  // namespace

int RunOnThisPc() {
  if (InVirtual8086Mode()) {
    // The length leaves out the string's terminating NUL, and handle 1 is standard output under
    // DOS. The run ends with code 1 before any break handler is installed.
    DosWrite(1, kVirtual8086Refusal, sizeof kVirtual8086Refusal - 1);
    return 1;
  }
  // Static like the options below, so the 128-byte tail and the options do not sit on the small
  // DOS stack.
  static char tail[128];
  const std::size_t length = CommandTail(tail);
  RealPc pc;
  pc.InstallBreakHandlers();
  static DosOptions options;
  ParseDosCommandLine(tail, length, options);
  const int code = RunDosProgram(pc, options);
  // Runs whatever code RunDosProgram returned, so the handlers are always put back before the exit
  // code goes out.
  pc.RestoreBreakHandlers();
  return code;
}

}  // namespace kelvaro::dos::com
