/*
 * Resets core's state, binds the edition's access parts and hooks through a guard object for one
 * run, and runs the listing or update between the entry's trace open and close.
 */
#include "core/run/run_program.h"

#include "core/core_state.h"
#include "core/edition/edition_hooks.h"
#include "core/run/drive_listing.h"
#include "core/run/update_run.h"

namespace kelvaro {
namespace {

// The edition's parts and hooks, in force while it lives.
class EditionInForce {
 public:
  EditionInForce(const Access& access, const EditionHooks& hooks) {
    BindAccess(access);
    gHooks = &hooks;
  }
  ~EditionInForce() {
    UnbindAccess();
    gHooks = nullptr;
  }
  EditionInForce(const EditionInForce&) = delete;
  EditionInForce& operator=(const EditionInForce&) = delete;
};

}  // namespace

int RunProgram(const Access& access, const EditionHooks& hooks, ProgramEntry& entry, bool list) {
  ResetCoreState();
  // Bound before OpenTrace so that a trace that cannot be written can be said; unbound only after
  // CloseTrace, when RunProgram returns.
  const EditionInForce in_force(access, hooks);
  entry.OpenTrace();
  const int exit_code = entry.ExitStatusOf(list ? RunListing() : RunUpdate());
  entry.CloseTrace(exit_code);
  return exit_code;
}

}  // namespace kelvaro
