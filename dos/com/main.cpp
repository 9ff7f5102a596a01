// KELVARO.COM: the DOS edition on the PC it runs on.
#include "dos/com/run_on_this_pc.h"

// Called by the start-up code; the result is the exit code.
extern "C" int KelvaroComMain() {
  return kelvaro::dos::com::RunOnThisPc();
}
