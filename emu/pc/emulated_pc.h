// The PC the DOS edition runs on in kelvaro-emu: the two IDE channels with
// the scenario's drives at "ide0" to "ide3", the interval timer and the
// interrupt controller behind interrupt 8, the vector table, far memory, the
// console and the current directory's files. Everything runs on emulated
// time: each port access takes 1 us, and Idle() moves the clock on to the
// next timer tick or drive change. With set_skip_polling, a program that
// polls the ports has the rounds of its loop up to the next such event
// passed at once.
//
//   EmulatedPc pc(scenario, clock, record, drives);
//   ... run the DOS program against pc ...
//   pc.Finish();  // record.pc and what the program still held
//
// When the run cannot go on (the program waits for what can never come), the
// call it is in throws PcAbort, whose text says why.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "dos/pc_hardware.h"
#include "emu/console_listener.h"
#include "emu/drive_set.h"
#include "emu/pc/dos_files.h"
#include "emu/pc/far_heap.h"
#include "emu/pc/ide_channel.h"
#include "emu/pc/interrupt_controller.h"
#include "emu/pc/interval_timer.h"
#include "emu/pc/pc_abort.h"
#include "emu/run_record.h"
#include "emu/scenario/scenario.h"
#include "emu/virtual_clock.h"

namespace kelvaro::emu {

// I/O ports of the timer and the interrupt controller.
inline constexpr std::uint16_t kPicCommandPort = 0x20;
inline constexpr std::uint16_t kPicMaskPort = 0x21;
inline constexpr std::uint16_t kTimerCounter0Port = 0x40;
inline constexpr std::uint16_t kTimerControlPort = 0x43;
inline constexpr int kTimerVector = 8;
inline constexpr int kUserTickVector = 0x1C;

class EmulatedPc final : public dos::PcHardware {
 public:
  // The PC at power-on, as the BIOS leaves it: the timer at 65536 in mode 3,
  // IRQ 0 unmasked, the BIOS's handlers in the vectors. It becomes the
  // current PC, which the BIOS's handlers work on.
  EmulatedPc(const Scenario& scenario, VirtualClock& clock, RunRecord& record, DriveSet& drives);
  ~EmulatedPc() override;
  EmulatedPc(const EmulatedPc&) = delete;
  EmulatedPc& operator=(const EmulatedPc&) = delete;

  std::uint8_t In8(std::uint16_t port) override;
  std::uint16_t In16(std::uint16_t port) override;
  void Out8(std::uint16_t port, std::uint8_t value) override;
  void Out16(std::uint16_t port, std::uint16_t value) override;

  dos::InterruptHandler GetVector(int number) override;
  void SetVector(int number, dos::InterruptHandler handler) override;

  // Moves the clock to the next timer tick that can reach the processor or
  // the next change of a drive, whichever comes first, delivering the tick.
  // Throws PcAbort when neither can ever come.
  void Idle() override;

  void* FarAlloc(std::uint32_t bytes) override { return heap_.Alloc(bytes); }
  void FarFree(void* block) override { heap_.Free(block); }

  void WriteStdout(const char* bytes, std::size_t length) override;

  int FileOpen(const char* name, bool text) override { return files_.Open(name, text); }
  long FileLength(int handle) override { return files_.Length(handle); }
  int FileSeek(int handle, long offset) override { return files_.Seek(handle, offset); }
  long FileRead(int handle, void* buffer, long bytes) override {
    return files_.Read(handle, buffer, bytes);
  }
  bool FileGets(int handle, char* line, int capacity) override {
    return files_.Gets(handle, line, capacity);
  }
  bool FileError(int handle) override { return files_.Error(handle); }
  void FileClose(int handle) override { files_.Close(handle); }
  int FileCreate(const char* name) override { return files_.Create(name); }
  long FileWrite(int handle, const void* bytes, long length) override {
    return files_.Write(handle, bytes, length);
  }

  // At the end of the run: logs a command still waiting for its data as
  // timed out, and fills record.pc and the files and far blocks the program
  // still held.
  void Finish();

  // The BIOS's timer handler, in vector 8 at power-on: it counts the BIOS
  // tick, calls interrupt 1Ch and acknowledges the interrupt.
  static void BiosTimer();
  // What the BIOS leaves in every other vector: returns at once.
  static void BiosReturn();
  // The PC the BIOS's handlers work on: the one made last.
  static EmulatedPc* Current();

  std::uint64_t bios_ticks() const { return bios_ticks_; }
  std::uint64_t timer_interrupts() const { return timer_interrupts_; }
  // Whether the drive at an IDE position (0 to 3) holds its interrupt
  // request: set by each data block and completion, cleared by a read of its
  // status register.
  bool IdeInterruptPending(int position);
  // Data port accesses no drive asked for, over all positions.
  std::uint64_t stray_data_accesses() const;
  void set_listener(ConsoleListener* listener) { listener_ = listener; }

  // Lets the clock jump over a program's polling: when its port accesses
  // have gone round the same few ports, with the same values, nothing else
  // between them and the program's own state (`state`: its registers and
  // stack, say, as a hash, asked at the accesses that repeat a round) the
  // same at the end of each round as at its start, for kPollRounds rounds in
  // a row, the rounds that would follow before the next timer tick or drive
  // change are passed at once. The program sees the same values at the same
  // emulated times; only the number of rounds it runs shrinks. So it is
  // only for a program whose polling loops end on what they read or on the
  // timer's ticks, never on a count of rounds kept outside that state. The
  // ports alone are not enough: a few commands in a row that each fail at
  // once read the same registers with the same values. Off (null) at
  // power-on.
  using ProgramState = std::function<std::uint64_t()>;
  void set_skip_polling(ProgramState state) {
    state_ = std::move(state);
    recent_count_ = 0;
  }
  // The frame of the port access being made (in In8 and the like). A
  // program that runs on this thread, as the DOS edition does in
  // kelvaro-emu, has its own frames above it: its `state` can be read from
  // there.
  const void* access_frame() const { return access_frame_; }
  // The longest round of accesses that is told apart, and how many times
  // in a row it must have come before the clock jumps.
  static constexpr std::size_t kLongestPollRound = 10;
  static constexpr std::size_t kPollRounds = 3;

  // The run has gone on for longer than any update can take: Idle() stops it.
  static constexpr std::uint64_t kLongestRunUs = 24ull * 3600 * 1000000;

 private:
  std::uint8_t Read8(std::uint16_t port);
  void Write8(std::uint16_t port, std::uint8_t value);
  IdeChannel* ChannelAt(std::uint16_t port, int& offset);
  // One port access: the ticks due before it, the access, then its 1 us.
  void BeforeAccess();
  void AfterAccess();
  // Moves the clock to `target_us`, passing each timer tick on the way.
  void AdvanceTo(std::uint64_t target_us);
  // Calls the handler in vector 8 while the controller lets a tick through.
  void DeliverTimerInterrupts();

  // One port access as polling is recognised by: what it was, where, the
  // value read or written, and when.
  enum class AccessKind : std::uint8_t { kIn8, kIn16, kOut8, kOut16 };
  struct PortAccess {
    std::uint64_t at_us = 0;
    std::optional<std::uint64_t> state;  // the program's, once it looks like a poll
    std::uint16_t port = 0;
    std::uint16_t value = 0;
    AccessKind kind = AccessKind::kIn8;
    bool SameAs(const PortAccess& other) const {
      return port == other.port && value == other.value && kind == other.kind;
    }
  };
  // Whether doing the access again changes nothing: a read that moves no
  // data, or a write of the drive/head register.
  bool Repeatable(AccessKind kind, std::uint16_t port);
  // Called with the access done and the clock still at its start: notes it
  // and, when the accesses have become a poll, moves the clock on over the
  // rounds that would come before the next event.
  void NotePoll(AccessKind kind, std::uint16_t port, std::uint16_t value);
  void SkipRounds(std::uint64_t at_us, std::size_t round);
  // When the timer next ticks or a drive next changes, whichever is first.
  std::optional<std::uint64_t> NextEventUs();

  VirtualClock& clock_;
  RunRecord& record_;
  ConsoleListener* listener_ = nullptr;
  IdeChannel primary_;
  IdeChannel secondary_;
  IntervalTimer timer_;
  InterruptController pic_;
  std::array<dos::InterruptHandler, 256> vectors_{};
  bool in_handler_ = false;
  std::uint64_t bios_ticks_ = 0;
  std::uint64_t timer_interrupts_ = 0;
  std::uint64_t fast_timer_ticks_ = 0;
  FarHeap heap_;
  DosFiles files_;
  ProgramState state_;
  const void* access_frame_ = nullptr;
  // The last accesses of a poll (recent_count_ of them since it began, the
  // latest kLongestPollRound kept round the array), and for each round
  // length n, how many accesses in a row were the same as the one n before.
  std::array<PortAccess, kLongestPollRound> recent_{};
  std::size_t recent_count_ = 0;
  std::array<std::size_t, kLongestPollRound> repeats_{};
};

}  // namespace kelvaro::emu
