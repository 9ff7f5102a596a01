// A PC in real mode on the unicorn CPU emulator, running a real .COM file:
// its IN and OUT instructions reach kelvaro-emu's emulated PC (the IDE
// channels with the scenario's drives, the timer and the interrupt
// controller), the timer's IRQ 0 comes in emulated time through the vector
// table the program sets, and its DOS calls (int 21h) are served here from
// the scenario's files, with DOS's memory blocks in the guest's own memory.
//
// Guest memory: the vector table at 0, the program's PSP at segment 1000h
// and its code at 1000h:0100h, free memory for DOS blocks from segment 2000h
// to A000h (the 512 KB the emulated PC's far heap has), and the BIOS's
// handlers at segment F000h (interrupt 8 only acknowledges its interrupt).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "emu/pc/emulated_pc.h"
#include "emu/run_record.h"
#include "emu/scenario/scenario.h"

struct uc_struct;
struct uc_context;

namespace kelvaro::unicorn {

// What DOS does besides serving calls, for the tests of the program's own
// Ctrl-Break and critical-error handlers.
struct DosEvents {
  // Ctrl-Break is pressed before the nth write to the console (1-based; 0:
  // never): DOS echoes "^C" and calls interrupt 23h.
  int break_at_console_write = 0;
};

class DosMachine {
 public:
  // `program`: the .COM file's bytes. `extra_file`: a file only the runner
  // gives (a test definition), by its name, or none.
  DosMachine(const emu::Scenario& scenario, emu::EmulatedPc& pc, emu::RunRecord& record,
             const std::vector<std::uint8_t>& program, std::string extra_name = "",
             std::vector<std::uint8_t> extra_bytes = {}, DosEvents events = {});
  ~DosMachine();
  DosMachine(const DosMachine&) = delete;
  DosMachine& operator=(const DosMachine&) = delete;

  // Runs the program to its exit. Returns its exit code; throws
  // emu::PcAbort when the run cannot go on.
  int Run();

  // What the emulated PC cannot see: whether vector 8 holds the BIOS handler
  // again, the DOS blocks' peak and those still held, and the console bytes
  // as the program gave them to its run-time (the CR that its text-mode
  // output puts before each LF taken out again).
  bool Int8Restored();
  std::uint32_t PeakBlockBytes() const { return peak_bytes_; }
  std::size_t BlocksHeld() const { return blocks_.size(); }
  std::string ProgramConsole() const;
  // Whether every LF on the console came after a CR, as text mode writes it.
  bool ConsoleInTextMode() const;
  std::uint64_t injected_interrupts() const { return injected_; }
  // The most of the program's stack the run wrote: the segment above
  // `image_end` is filled with a pattern before the program starts, and the
  // lowest byte no longer holding it marks the deepest the stack reached (or
  // nearly: a byte written with the pattern's own value is not seen).
  std::uint32_t StackWritten(std::uint16_t image_end);
  // A hash of the processor's registers and the program's stack, from SP
  // to the top of its segment: what a polling loop leaves as it was from
  // one round to the next, and a call from elsewhere does not.
  std::uint64_t ProgramState();
  // Why DOS itself ended the program (Ctrl-Break, a critical error answered
  // Abort), or empty.
  const std::string& ended_by_dos() const { return ended_by_dos_; }

  // The time-out of the command the program's transport carries out, at
  // this offset of its segment, is what the drives log as its time-out.
  void WatchTimeout(std::uint16_t offset);
  std::uint32_t GuestTimeout();

  // Called by the hooks.
  std::uint32_t PortIn(std::uint32_t port, int size);
  void PortOut(std::uint32_t port, int size, std::uint32_t value);
  void Interrupt(std::uint32_t number);
  void RequestIrq0();
  void BeforeInstruction();

 private:
  struct Block {
    std::uint16_t segment;
    std::uint16_t paragraphs;
  };
  struct OpenFile {
    int host = -1;      // handle of the emulated PC's files; -1 for the extra file
    long position = 0;  // where the next read starts
  };

  std::uint16_t Reg16(int reg);
  std::uint32_t Reg32(int reg);
  void SetReg16(int reg, std::uint16_t value);
  void SetCarry(bool carry);
  std::uint32_t Linear(std::uint16_t segment, std::uint16_t offset) const;
  void Read(std::uint32_t linear, void* bytes, std::size_t n);
  void Write(std::uint32_t linear, const void* bytes, std::size_t n);
  std::string ReadText(std::uint32_t linear, char end);
  void Fail(const std::string& why);

  void DosCall();
  void DosOpen();
  void DosRead(OpenFile& file);
  void DosSeek(OpenFile& file);
  void DosAllocate();
  void DosFree();
  void DosResize();
  std::optional<std::uint16_t> FindRoom(std::uint16_t paragraphs, std::uint16_t& largest) const;
  OpenFile* FileOf(std::uint16_t handle);
  void InjectIrq0();
  // Calls the program's handler in `vector` as DOS does, from inside the DOS
  // call now running: the call's state is kept, and the handler returns to
  // the BIOS segment's stub at `return_offset`.
  void CallGuestHandler(int vector, std::uint16_t return_offset);
  void ReturnFromGuestHandler(std::uint32_t number);
  bool InterruptsEnabled();

  const emu::Scenario& scenario_;
  emu::EmulatedPc& pc_;
  emu::RunRecord& record_;
  std::string extra_name_;
  std::vector<std::uint8_t> extra_bytes_;
  uc_struct* uc_ = nullptr;
  std::vector<Block> blocks_;
  std::uint16_t program_paragraphs_;
  std::vector<std::optional<OpenFile>> files_;
  std::string raw_console_;
  bool irq0_pending_ = false;
  bool exited_ = false;
  bool halted_ = false;
  bool stopped_for_interrupt_ = false;
  int exit_code_ = 0;
  std::optional<std::string> failure_;
  std::uint32_t held_bytes_ = 0;
  std::uint32_t peak_bytes_ = 0;
  std::uint64_t injected_ = 0;
  std::optional<std::uint16_t> timeout_offset_;
  DosEvents events_;
  int console_writes_ = 0;
  uc_context* call_state_ = nullptr;  // the DOS call a handler interrupted
  std::string ended_by_dos_;
  std::vector<std::uint32_t> stack_;  // ProgramState's copy of the stack
};

}  // namespace kelvaro::unicorn
