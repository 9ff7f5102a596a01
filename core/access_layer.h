// An edition that provides every part of the access at once: its console,
// its files, its command transport and its clock. The shared modules never
// use it as a whole: they reach each part through gAccess (core/access/).
#pragma once

#include "core/access/access.h"

namespace kelvaro {

struct AccessLayer : Console, FileAccess, CommandTransport, Clock {
  virtual ~AccessLayer() = default;
};

// The four parts of `edition`, as the run binds them.
inline Access PartsOf(AccessLayer& edition) {
  return Access{&edition, &edition, &edition, &edition};
}

}  // namespace kelvaro
