// The one entry of every edition's program: core's state back to its
// program-start values, the edition's access parts and hooks in force for the
// run alone, the listing or the update run, and the exit status the edition
// makes of how it ended.
#pragma once

#include "core/access/access.h"
#include "core/run/run_outcome.h"

namespace kelvaro {

class EditionHooks;

// What differs between the editions around the run itself.
class ProgramEntry {
 public:
  // Starts the command trace the command line asks for, if any; the access
  // parts and the hooks are in force, so that a trace that cannot be written
  // can be said.
  virtual void OpenTrace() = 0;
  // The program's exit status for a run that ended so.
  virtual int ExitStatusOf(const RunOutcome& outcome) = 0;
  // Writes the trace's last line, with `exit_code`, and ends it.
  virtual void CloseTrace(int exit_code) = 0;

 protected:
  // Never destroyed through this interface: the edition's entry owns it.
  ~ProgramEntry() = default;
};

// Runs the listing (`list`) or the update with `access` and `hooks` in force,
// and returns the exit status `entry` makes of it. Every global of core is
// reset first; the access parts and the hooks are unbound again when it
// returns, and also when an emulated program is ended inside the run.
int RunProgram(const Access& access, const EditionHooks& hooks, ProgramEntry& entry, bool list);

}  // namespace kelvaro
