// The Windows program's answers to the shared procedures: the catalogue in
// English or Japanese with boxes and questions, the transports' own sense,
// and the waits and time-outs of Windows drivers.
#pragma once

#include "core/edition/edition_hooks.h"

namespace kelvaro::win32 {

const EditionHooks& Win32Hooks();

}  // namespace kelvaro::win32
