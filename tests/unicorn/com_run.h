// Runs the real KELVARO.COM on the unicorn CPU emulator, on the emulated PC a
// kelvaro-emu scenario describes, and gives what happened in kelvaro-emu's
// record form, so that both runs of a scenario can be compared field by field.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "emu/run_record.h"
#include "emu/scenario/scenario.h"
#include "tests/unicorn/dos_machine.h"

namespace kelvaro::unicorn {

struct ComPrograms {
  std::string kelvaro_com;  // KELVARO.COM
  std::string keldef_com;   // KELDEF.COM, for scenarios with their own definition
  // KELCHECK.COM, for scenarios with release_files: built with the emulator's
  // default parts as the release's files (and a row that sends the kernel
  // part too)
  std::string kelcheck_com;
};

class SetUpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The program's stack in a run: the most of it the run wrote, and the bound
// its build's stack check gave (NAME.STK beside the program: the deepest
// calls from its main) with the interrupt frame a tick pushes before its
// handler moves to a stack of its own.
struct ComStack {
  std::uint32_t written = 0;
  std::uint32_t bound = 0;
};

// Throws SetUpError when the scenario cannot be run this way (not a DOS
// scenario, a program file missing).
// A run that DOS itself ended (Ctrl-Break, a critical error answered Abort)
// says so in `aborted`.
// The emulated PC passes over the program's polling at once (see
// EmulatedPc::set_skip_polling) unless `skip_polling` is false, which only
// the check that both runs agree asks for.
emu::RunRecord RunCom(const emu::Scenario& scenario, const ComPrograms& programs,
                      const DosEvents& events = {}, bool skip_polling = true,
                      ComStack* stack = nullptr);

}  // namespace kelvaro::unicorn
