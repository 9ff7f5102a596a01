// What the DOS edition's polling loops decide on, when kelvaro-emu runs the
// edition in its own process: the emulated PC asks for it to tell a loop
// that goes round unchanged (which it may pass up to the next event) from
// a program that moves on between accesses that look alike.
#pragma once

#include <cstdint>

#include "emu/pc/emulated_pc.h"

namespace kelvaro::emu {

class DosPollState {
 public:
  // `stack_base`: the frame of the call that starts the program, which runs
  // on this thread below it.
  DosPollState(const EmulatedPc& pc, const void* stack_base) : pc_(pc), stack_base_(stack_base) {}

  // A hash of the edition's register copies, tick counts and command
  // time-out, and of its stack from the port access up to `stack_base`: the
  // return addresses there say where in its loops the program stands, and
  // the frames hold its locals. Values the program keeps only in processor
  // registers across a port access are not seen; no loop of the DOS
  // transport counts its rounds, so none is kept there.
  std::uint64_t operator()() const;

 private:
  const EmulatedPc& pc_;
  const void* stack_base_;
};

}  // namespace kelvaro::emu
