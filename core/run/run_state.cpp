/*
 * Holds the one run's state and puts it back to start values.
 */
#include "core/run/run_state.h"

namespace kelvaro {

constinit Run gRun{};

void ResetRunState() {
  gRun.gAllAuto = 1;
  gRun.gDevn = 0;
  gRun.gDevId = 0;
  gRun.gComplete = 0;
  gRun.gCodePage = 0;
  gRun.gStartResult = 0;
}

}  // namespace kelvaro
