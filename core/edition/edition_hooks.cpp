/*
 * Holds the running edition's hooks, null until the run sets them.
 */
#include "core/edition/edition_hooks.h"

namespace kelvaro {

const EditionHooks* gHooks = nullptr;

}  // namespace kelvaro
