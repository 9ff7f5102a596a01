// The DOS program's answers to the shared procedures: its own English lines
// and no questions, REQUEST SENSE for every failure, one buffer for image and
// work, and the fixed waits and time-outs of the IDE ports.
#pragma once

#include "core/edition/edition_hooks.h"

namespace kelvaro::dos {

const EditionHooks& DosHooks();

}  // namespace kelvaro::dos
