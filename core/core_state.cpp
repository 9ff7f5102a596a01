/*
 * Puts every module's shared state back to its program-start values in one call, so that each run
 * starts from the same state the program starts with.
 */
#include "core/core_state.h"

#include "core/access/clock.h"
#include "core/buffers.h"
#include "core/command/request.h"
#include "core/definition/definition.h"
#include "core/drive/drive_data.h"
#include "core/drive/drive_state.h"
#include "core/dvdrom/rom_checks.h"
#include "core/dvdrw/image_values.h"
#include "core/run/drive_window.h"
#include "core/run/look_only.h"
#include "core/run/run_state.h"

namespace kelvaro {

// gSource, the release a test described, is not reset: it must hold for every run the test makes.
void ResetCoreState() {
  ResetRunState();
  ResetDefinition();
  ResetBuffers();
  ResetCommandState();
  ResetDriveData();
  ResetImageValues();
  ResetDvdrwDriveState();
  ResetDvdromState();
  ResetTimingState();
  ResetLookOnlyState();
  ResetDriveWindow();
}

}  // namespace kelvaro
