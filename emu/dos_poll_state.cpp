/*
 * Fingerprints the DOS edition's polling state as one 64-bit hash. The ATA register copies, the
 * tick counts and the command time-out are mixed in first. Then come the raw stack bytes from the
 * emulated PC's current access frame up to the base the program runs on. Equal results around
 * look-alike accesses mean the loop went round without progress.
 */
#include "emu/dos_poll_state.h"

#include <cstring>

#include "dos/ata_registers.h"
#include "dos/atapi_transport.h"
#include "dos/tick_timer.h"

namespace kelvaro::emu {
namespace {

constexpr std::uint64_t kFnvOffset = 0xCBF29CE484222325ull;
constexpr std::uint64_t kFnvPrime = 0x100000001B3ull;

// The program's frames hold the compiler's padding and, under the address
// sanitizer, poisoned guard bytes: both are read here as they stand.
__attribute__((no_sanitize("address"))) std::uint64_t HashStack(std::uint64_t hash,
                                                                const unsigned char* from,
                                                                const unsigned char* to) {
  // Only whole 8-byte words are mixed; up to 7 bytes just below `to` are left out.
  for (; from + sizeof(std::uint64_t) <= to; from += sizeof(std::uint64_t)) {
    std::uint64_t word = 0;
    std::memcpy(&word, from, sizeof word);
    hash = (hash ^ word) * kFnvPrime;
  }
  return hash;
}

}  // namespace

std::uint64_t DosPollState::operator()() const {
  std::uint64_t hash = kFnvOffset;
  const auto mix = [&hash](std::uint64_t value) { hash = (hash ^ value) * kFnvPrime; };
  // Four register copies are packed into one word at 8-bit steps, so a single mix covers them all.
  mix(std::uint64_t{dos::gAta.AtaSts} | std::uint64_t{dos::gAta.AtaAltSts} << 8 |
      std::uint64_t{dos::gAta.AtaErr} << 16 | std::uint64_t{dos::gAta.AtapiIrr} << 24);
  mix(dos::gTimer.time_count | static_cast<std::uint64_t>(dos::gTimer.clock_count) << 32);
  mix(dos::gTimer.run_ticks | static_cast<std::uint64_t>(dos::gCmdTimeout) << 32);
  const auto from = reinterpret_cast<std::uintptr_t>(pc_.access_frame());
  const auto to = reinterpret_cast<std::uintptr_t>(stack_base_);
  // The stack is left out when no access frame is set or it does not lie below the base.
  if (from != 0 && from < to) {
    hash = HashStack(hash, static_cast<const unsigned char*>(pc_.access_frame()),
                     static_cast<const unsigned char*>(pc_.access_frame()) + (to - from));
  }
  return hash;
}

}  // namespace kelvaro::emu
