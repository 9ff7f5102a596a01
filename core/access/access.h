// The parts of the edition the shared modules reach the platform through,
// one per concern. The edition's entry binds them for the run; the listing
// puts a console of its own in for a while.
#pragma once

#include "core/access/clock.h"
#include "core/access/command_transport.h"
#include "core/access/console.h"
#include "core/access/file_access.h"

namespace kelvaro {

struct Access {
  Console* console = nullptr;
  FileAccess* files = nullptr;
  CommandTransport* transport = nullptr;
  Clock* clock = nullptr;
};

// The parts in force; all null outside a run. They outlive every call of the
// run, as every step reaches the platform through them.
extern Access gAccess;

void BindAccess(const Access& parts);
void UnbindAccess();

}  // namespace kelvaro
