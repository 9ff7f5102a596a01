/*
 * Emulates enough of a DOS PC around a .COM program for it to run on unicorn in 16-bit mode: a
 * small BIOS of stubs at F000h, a vector table, and a PSP at 1000h with the command tail. Port IN
 * and OUT go to the EmulatedPc. INT 21h is served in C++ by DosCall, which covers the console,
 * vectors, files, memory blocks and exit. IRQ 0 from the PC's timer is injected by hand at an
 * instruction boundary with IF set. Run repeats uc_emu_start until the program exits: it idles the
 * PC on HLT, and it turns a failure that a hook recorded through Fail into a PcAbort. The getters
 * at the end read what the run left.
 */
#include "tests/unicorn/dos_machine.h"

#include <unicorn/unicorn.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "emu/pc/atapi_device.h"

namespace kelvaro::unicorn {
namespace {

// 1 MiB plus 64 KiB, so even FFFF:FFFF (linear 10FFEFh) lies in mapped memory.
constexpr std::uint32_t kMemorySize = 0x110000;
// What the program's segment holds where it has not written.
constexpr std::uint8_t kUnwritten = 0xA5;
// The program runs at 1000:0100, linear 10100h.
constexpr std::uint16_t kPspSegment = 0x1000;
// Both bounds are segments, in paragraphs of 16 bytes.
constexpr std::uint16_t kFreeFrom = 0x2000;  // first segment DOS blocks may use
constexpr std::uint16_t kFreeTo = 0xA000;    // end of conventional memory
constexpr std::uint16_t kBiosSegment = 0xF000;
constexpr std::uint16_t kBiosReturn = 0x0000;  // iret
constexpr std::uint16_t kBiosTimer = 0x0010;   // acknowledges IRQ 0, iret
// Where the program's critical-error and break handlers return to (each an
// interrupt of the runner's own), and DOS's own handlers: Abort, and ending
// the program on a break.
constexpr std::uint16_t kAfterCriticalError = 0x0020;
constexpr std::uint16_t kAfterBreak = 0x0030;
constexpr std::uint16_t kDosCriticalError = 0x0040;
constexpr std::uint16_t kDosBreak = 0x0050;
// Interrupt numbers of the runner's own: the stubs at F000h raise them, so the Interrupt hook
// learns that a guest handler returned or that DOS ends the program.
constexpr std::uint8_t kReturnFromCriticalError = 0xE0;
constexpr std::uint8_t kReturnFromBreak = 0xE1;
constexpr std::uint8_t kEndForBreak = 0xE2;
// The critical-error handler's answer in AL: 2 is Abort, 3 is Fail.
constexpr std::uint8_t kAnswerAbort = 2;
constexpr std::uint8_t kAnswerFail = 3;
// Slot i of files_ is handle i + 5.
constexpr int kFirstHandle = 5;  // 0-4 are DOS's standard handles
constexpr std::uint32_t kFlagCarry = 0x0001;
constexpr std::uint32_t kFlagTrap = 0x0100;
constexpr std::uint32_t kFlagInterrupt = 0x0200;
// Checked at IP-1 after unicorn returns by itself.
constexpr std::uint8_t kHlt = 0xF4;
// The longest the program may run in real time before the run is stopped
// (an update takes a few seconds; a sanitizer build many times that).
constexpr auto kRealTimeLimit = std::chrono::seconds(600);

// The live machine, for the plain-function callbacks the emulated PC takes without a user pointer;
// the constructor sets it, and only that machine's destructor clears it.
DosMachine* gMachine = nullptr;

// Each unicorn hook gets the machine back through the user pointer given to uc_hook_add.
std::uint32_t HookIn(uc_engine*, std::uint32_t port, int size, void* user) {
  return static_cast<DosMachine*>(user)->PortIn(port, size);
}
void HookOut(uc_engine*, std::uint32_t port, int size, std::uint32_t value, void* user) {
  static_cast<DosMachine*>(user)->PortOut(port, size, value);
}
void HookInterrupt(uc_engine*, std::uint32_t number, void* user) {
  static_cast<DosMachine*>(user)->Interrupt(number);
}
// Before each instruction: a stop requested here leaves the processor exactly
// at an instruction boundary, where an interrupt can be taken.
void HookInstruction(uc_engine*, std::uint64_t, std::uint32_t, void* user) {
  static_cast<DosMachine*>(user)->BeforeInstruction();
}
// Vector 8 of the emulated PC: the interrupt controller gave the processor
// IRQ 0, which the guest takes through its own vector table.
void GuestTimerInterrupt() {
  // Only marks IRQ 0 pending; Run or BeforeInstruction takes it later at a boundary with IF set.
  if (gMachine != nullptr) gMachine->RequestIrq0();
}
std::uint32_t GuestTimeoutNow() {
  return gMachine != nullptr ? gMachine->GuestTimeout() : 0;
}

// DOS file names compare without case; the cast to unsigned char keeps toupper defined for bytes
// above 7Fh.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// program_paragraphs_ starts at all memory from the PSP to A000h (9000h paragraphs), as a .COM is
// given it, until function 4Ah shrinks it.
DosMachine::DosMachine(const emu::Scenario& scenario, emu::EmulatedPc& pc, emu::RunRecord& record,
                       const std::vector<std::uint8_t>& program, std::string extra_name,
                       std::vector<std::uint8_t> extra_bytes, DosEvents events)
    : scenario_(scenario),
      pc_(pc),
      record_(record),
      extra_name_(Upper(std::move(extra_name))),
      extra_bytes_(std::move(extra_bytes)),
      program_paragraphs_(static_cast<std::uint16_t>(kFreeTo - kPspSegment)),
      events_(events) {
  if (uc_open(UC_ARCH_X86, UC_MODE_16, &uc_) != UC_ERR_OK)
    throw emu::PcAbort("unicorn did not open");
  uc_mem_map(uc_, 0, kMemorySize, UC_PROT_ALL);

  // The vector table: every vector at the BIOS's iret, vector 8 at its timer
  // handler.
  for (int n = 0; n < 256; ++n) {
    std::uint16_t offset = kBiosReturn;
    if (n == 8) offset = kBiosTimer;
    // Vectors 23h and 24h point at DOS's own break and critical-error stubs until the program
    // installs its own through function 25h.
    if (n == 0x23) offset = kDosBreak;
    if (n == 0x24) offset = kDosCriticalError;
    const std::uint16_t v[2] = {offset, kBiosSegment};
    Write(static_cast<std::uint32_t>(n) * 4, v, sizeof v);
  }
  const std::uint8_t iret = 0xCF;
  Write(Linear(kBiosSegment, kBiosReturn), &iret, 1);
  const std::uint8_t after_critical[] = {0xCD, kReturnFromCriticalError};
  Write(Linear(kBiosSegment, kAfterCriticalError), after_critical, sizeof after_critical);
  const std::uint8_t after_break[] = {0xCD, kReturnFromBreak};
  Write(Linear(kBiosSegment, kAfterBreak), after_break, sizeof after_break);
  // With no one to ask "Abort, Retry, Fail?", DOS's handler aborts.
  const std::uint8_t dos_critical[] = {0xB0, kAnswerAbort, 0xCF};  // mov al,2; iret
  Write(Linear(kBiosSegment, kDosCriticalError), dos_critical, sizeof dos_critical);
  const std::uint8_t dos_break[] = {0xCD, kEndForBreak};
  // DOS's break stub raises E2h, which ends the program as DOS would after a Ctrl-Break.
  Write(Linear(kBiosSegment, kDosBreak), dos_break, sizeof dos_break);
  // push ax; mov al,20h; out 20h,al; pop ax; iret
  const std::uint8_t timer[] = {0x50, 0xB0, 0x20, 0xE6, 0x20, 0x58, 0xCF};
  Write(Linear(kBiosSegment, kBiosTimer), timer, sizeof timer);

  // The PSP: int 20h at its start, the top of the program's memory, and the
  // command tail as COMMAND.COM leaves it: the scenario's words, each after a
  // space, closed by a carriage return that the count leaves out.
  std::uint8_t psp[0x100] = {0xCD, 0x20};
  // The word at PSP:2 is the segment just past the program's memory, A000h.
  psp[2] = static_cast<std::uint8_t>(kFreeTo & 0xFF);
  psp[3] = static_cast<std::uint8_t>(kFreeTo >> 8);
  std::string tail;
  for (const std::string& word : scenario.args) tail += " " + word;
  // The count byte at 80h, the tail and its carriage return must fit in 80h..FFh; the words "/T"
  // and "real.trc" give " /T real.trc", 12 bytes.
  if (tail.size() > 126) throw emu::PcAbort("the command line is longer than DOS allows");
  psp[0x80] = static_cast<std::uint8_t>(tail.size());
  std::memcpy(psp + 0x81, tail.data(), tail.size());
  psp[0x81 + tail.size()] = 0x0D;
  Write(Linear(kPspSegment, 0), psp, sizeof psp);
  // The image loads at 100h and must end below FF00h, at most FE00h bytes.
  if (program.size() > 0xFF00 - 0x100)
    throw emu::PcAbort("the program is larger than a .COM file can be");
  Write(Linear(kPspSegment, 0x100), program.data(), program.size());
  // The rest of the segment, where the program's data and stack go, holds a
  // pattern until they are written (see StackWritten).
  const std::vector<std::uint8_t> pattern(0xFFFE - 0x100 - program.size(), kUnwritten);
  Write(Linear(kPspSegment, static_cast<std::uint16_t>(0x100 + program.size())), pattern.data(),
        pattern.size());

  // As DOS starts a .COM: every segment register at the PSP.
  for (int reg : {UC_X86_REG_CS, UC_X86_REG_DS, UC_X86_REG_ES, UC_X86_REG_SS}) {
    SetReg16(reg, kPspSegment);
  }
  SetReg16(UC_X86_REG_SP, 0xFFFE);
  const std::uint16_t zero = 0;
  Write(Linear(kPspSegment, 0xFFFE), &zero, 2);  // a near return ends at PSP:0
  SetReg16(UC_X86_REG_IP, 0x100);
  // IF set, plus bit 1, which is always one.
  std::uint32_t flags = 0x0202;
  uc_reg_write(uc_, UC_X86_REG_EFLAGS, &flags);

  uc_hook hook;
  // A begin of 1 and an end of 0 make each hook cover all addresses.
  uc_hook_add(uc_, &hook, UC_HOOK_INSN, reinterpret_cast<void*>(HookIn), this, 1, 0, UC_X86_INS_IN);
  uc_hook_add(uc_, &hook, UC_HOOK_INSN, reinterpret_cast<void*>(HookOut), this, 1, 0,
              UC_X86_INS_OUT);
  uc_hook_add(uc_, &hook, UC_HOOK_INTR, reinterpret_cast<void*>(HookInterrupt), this, 1, 0);
  // A hook on every instruction slows the run, but lets a pending IRQ 0 stop it exactly at a
  // boundary.
  uc_hook_add(uc_, &hook, UC_HOOK_CODE, reinterpret_cast<void*>(HookInstruction), this, 1, 0);

  // Set only after every hook is in place; from here the PC's timer vector reaches this machine.
  gMachine = this;
  pc_.SetVector(emu::kTimerVector, &GuestTimerInterrupt);
}

DosMachine::~DosMachine() {
  if (call_state_ != nullptr) uc_context_free(call_state_);
  if (gMachine == this) {
    gMachine = nullptr;
    // Cleared only when this machine is the live one, so a later machine's timeout source is not
    // undone.
    emu::SetProgramTimeoutSource(nullptr);
  }
  if (uc_ != nullptr) uc_close(uc_);
}

void DosMachine::WatchTimeout(std::uint16_t offset) {
  timeout_offset_ = offset;
  emu::SetProgramTimeoutSource(GuestTimeoutNow);
}

std::uint32_t DosMachine::GuestTimeout() {
  std::uint32_t value = 0;
  // Four bytes at PSP:offset, so the offset is one from the program's symbols; it is 0 before
  // WatchTimeout.
  if (timeout_offset_) Read(Linear(kPspSegment, *timeout_offset_), &value, sizeof value);
  return value;
}

// Registers and memory.

std::uint16_t DosMachine::Reg16(int reg) {
  std::uint16_t v = 0;
  uc_reg_read(uc_, reg, &v);
  return v;
}
std::uint32_t DosMachine::Reg32(int reg) {
  std::uint32_t v = 0;
  uc_reg_read(uc_, reg, &v);
  return v;
}
void DosMachine::SetReg16(int reg, std::uint16_t value) {
  uc_reg_write(uc_, reg, &value);
}
void DosMachine::SetCarry(bool carry) {
  std::uint32_t flags = Reg32(UC_X86_REG_EFLAGS);
  flags = carry ? flags | kFlagCarry : flags & ~kFlagCarry;
  uc_reg_write(uc_, UC_X86_REG_EFLAGS, &flags);
}
std::uint32_t DosMachine::Linear(std::uint16_t segment, std::uint16_t offset) const {
  // 1000:0100 gives 10000h + 100h = 10100h.
  return (static_cast<std::uint32_t>(segment) << 4) + offset;
}
void DosMachine::Read(std::uint32_t linear, void* bytes, std::size_t n) {
  // Nothing throws here; a C++ exception must not pass through unicorn's frames, so Fail stops the
  // emulation and Run throws the recorded message later.
  if (linear + n > kMemorySize || uc_mem_read(uc_, linear, bytes, n) != UC_ERR_OK) {
    Fail("the program read outside memory");
  }
}
void DosMachine::Write(std::uint32_t linear, const void* bytes, std::size_t n) {
  if (linear + n > kMemorySize || uc_mem_write(uc_, linear, bytes, n) != UC_ERR_OK) {
    Fail("the program wrote outside memory");
  }
}
std::string DosMachine::ReadText(std::uint32_t linear, char end) {
  std::string text;
  // At most 64 KiB is searched for the end byte.
  for (std::uint32_t i = 0; i < 0x10000; ++i) {
    char c = 0;
    Read(linear + i, &c, 1);
    if (c == end) return text;
    text += c;
  }
  Fail("a text with no end");
  return text;
}
void DosMachine::Fail(const std::string& why) {
  // Only the first failure is kept, since later ones usually follow from it.
  if (!failure_) failure_ = why;
  uc_emu_stop(uc_);
}

// The run.

bool DosMachine::InterruptsEnabled() {
  return (Reg32(UC_X86_REG_EFLAGS) & kFlagInterrupt) != 0;
}

void DosMachine::InjectIrq0() {
  // As the processor takes an interrupt: FLAGS, CS and IP pushed, IF and TF
  // cleared, CS:IP from the vector table.
  const std::uint32_t flags = Reg32(UC_X86_REG_EFLAGS);
  const std::uint16_t frame[3] = {Reg16(UC_X86_REG_IP), Reg16(UC_X86_REG_CS),
                                  static_cast<std::uint16_t>(flags)};
  // Wraps at 16 bits as the processor does: an SP of FFF0h becomes FFEAh, with IP at FFEAh, CS at
  // FFECh and FLAGS at FFEEh.
  const auto sp = static_cast<std::uint16_t>(Reg16(UC_X86_REG_SP) - 6);
  Write(Linear(Reg16(UC_X86_REG_SS), sp), frame, sizeof frame);
  SetReg16(UC_X86_REG_SP, sp);
  // As the processor does on an interrupt, IF and TF are cleared, so the timer handler is not
  // interrupted again until it irets.
  const std::uint32_t cleared = flags & ~(kFlagInterrupt | kFlagTrap);
  uc_reg_write(uc_, UC_X86_REG_EFLAGS, &cleared);
  std::uint16_t vector[2];
  Read(emu::kTimerVector * 4, vector, sizeof vector);
  SetReg16(UC_X86_REG_CS, vector[1]);
  SetReg16(UC_X86_REG_IP, vector[0]);
  irq0_pending_ = false;
  ++injected_;
}

int DosMachine::Run() {
  const auto started = std::chrono::steady_clock::now();
  while (!exited_) {
    if (failure_) throw emu::PcAbort(*failure_);
    if (std::chrono::steady_clock::now() - started > kRealTimeLimit) {
      throw emu::PcAbort("the program ran for longer than the runner's real-time limit");
    }
    if (halted_ && !irq0_pending_) {
      pc_.Idle();  // the next tick (or drive change); throws when none can come
      if (!irq0_pending_) continue;
    }
    halted_ = false;
    // An interrupt the processor cannot take yet (IF clear) waits: the
    // instruction hook stops the run once IF is set again.
    if (irq0_pending_ && InterruptsEnabled()) InjectIrq0();
    const std::uint32_t begin = Linear(Reg16(UC_X86_REG_CS), Reg16(UC_X86_REG_IP));
    // The end address lies past memory and is never reached, and the count and timeout are 0, so
    // the run goes on until a hook stops it or a HLT ends it.
    const uc_err err = uc_emu_start(uc_, begin, kMemorySize + 1, 0, 0);
    if (err != UC_ERR_OK) {
      char why[160];
      std::snprintf(why, sizeof why, "the processor stopped at %04X:%04X: %s", Reg16(UC_X86_REG_CS),
                    Reg16(UC_X86_REG_IP), uc_strerror(err));
      throw emu::PcAbort(why);
    }
    if (exited_ || failure_ || stopped_for_interrupt_) {
      // Cleared so that BeforeInstruction may stop the run again for the next IRQ 0.
      stopped_for_interrupt_ = false;
      continue;
    }
    // Stopped by itself: a HLT just ran (the processor waits for an interrupt).
    std::uint8_t last = 0;
    // After a HLT, IP points past the HLT byte.
    Read(Linear(Reg16(UC_X86_REG_CS), static_cast<std::uint16_t>(Reg16(UC_X86_REG_IP) - 1)), &last,
         1);
    if (last != kHlt) {
      char why[80];
      std::snprintf(why, sizeof why, "the processor stopped without a reason at %04X:%04X",
                    Reg16(UC_X86_REG_CS), Reg16(UC_X86_REG_IP));
      throw emu::PcAbort(why);
    }
    // With IF clear, no tick could ever wake the processor.
    if (!InterruptsEnabled()) throw emu::PcAbort("the program halted with interrupts disabled");
    halted_ = true;
  }
  if (failure_) throw emu::PcAbort(*failure_);
  return exit_code_;
}

void DosMachine::RequestIrq0() {
  irq0_pending_ = true;
}

void DosMachine::BeforeInstruction() {
  // Stops once per pending IRQ; while IF is clear it lets instructions run until one such as STI
  // sets it.
  if (!irq0_pending_ || stopped_for_interrupt_ || !InterruptsEnabled()) return;
  stopped_for_interrupt_ = true;
  uc_emu_stop(uc_);
}

std::uint32_t DosMachine::PortIn(std::uint32_t port, int size) {
  try {
    const auto p = static_cast<std::uint16_t>(port);
    if (size == 2) return pc_.In16(p);
    if (size == 1) return pc_.In8(p);
    Fail("a 32-bit IN from port " + std::to_string(port));
  } catch (const emu::PcAbort& e) {
    Fail(e.what());
  }
  // Returned on a failure or a 32-bit access; the run stops at the next check anyway.
  return 0xFFFFFFFF;
}

void DosMachine::PortOut(std::uint32_t port, int size, std::uint32_t value) {
  try {
    const auto p = static_cast<std::uint16_t>(port);
    if (size == 2) {
      pc_.Out16(p, static_cast<std::uint16_t>(value));
    } else if (size == 1) {
      pc_.Out8(p, static_cast<std::uint8_t>(value));
    } else {
      Fail("a 32-bit OUT to port " + std::to_string(port));
    }
  } catch (const emu::PcAbort& e) {
    Fail(e.what());
  }
}

void DosMachine::Interrupt(std::uint32_t number) {
  try {
    if (number == 0x21) {
      DosCall();
    } else if (number == kReturnFromCriticalError || number == kReturnFromBreak ||
               number == kEndForBreak) {
      ReturnFromGuestHandler(number);
    } else if (number == 0x20) {
      // INT 20h ends the program with exit code 0.
      exit_code_ = 0;
      exited_ = true;
      uc_emu_stop(uc_);
    } else {
      char why[80];
      std::snprintf(why, sizeof why, "interrupt %02Xh at %04X:%04X, which this PC does not give",
                    number, Reg16(UC_X86_REG_CS), Reg16(UC_X86_REG_IP));
      Fail(why);
    }
  } catch (const emu::PcAbort& e) {
    Fail(e.what());
  }
}

std::uint64_t DosMachine::ProgramState() {
  // An FNV-1a-style hash that mixes whole 32-bit values, not single bytes.
  constexpr std::uint64_t kFnvPrime = 0x100000001B3;
  std::uint64_t hash = 0xCBF29CE484222325;
  const auto mix = [&hash](std::uint32_t value) { hash = (hash ^ value) * kFnvPrime; };
  for (int reg :
       {UC_X86_REG_EAX, UC_X86_REG_EBX, UC_X86_REG_ECX, UC_X86_REG_EDX, UC_X86_REG_ESI,
        UC_X86_REG_EDI, UC_X86_REG_EBP, UC_X86_REG_ESP, UC_X86_REG_EIP, UC_X86_REG_EFLAGS}) {
    mix(Reg32(reg));
  }
  for (int reg :
       {UC_X86_REG_CS, UC_X86_REG_DS, UC_X86_REG_ES, UC_X86_REG_SS, UC_X86_REG_FS, UC_X86_REG_GS}) {
    mix(Reg16(reg));
  }
  // The stack as 32-bit words, from SP rounded down to the top.
  const std::uint32_t sp = Reg16(UC_X86_REG_SP) & ~3u;
  // An SP of FFF2h rounds down to FFF0h and gives (10000h - FFF0h) / 4 = 4 words, including the
  // zero return word at the top.
  const std::size_t words = (0x10000u - sp) / 4;
  // stack_ is reused between calls, so only its size changes.
  stack_.resize(words);
  Read(Linear(Reg16(UC_X86_REG_SS), 0) + sp, stack_.data(), words * 4);
  for (std::size_t i = 0; i < words; ++i) mix(stack_[i]);
  return hash;
}

// DOS's calls of the program's handlers.

void DosMachine::CallGuestHandler(int vector, std::uint16_t return_offset) {
  // The context is allocated once, reused for every call, and freed by the destructor; only one
  // saved state is kept at a time.
  if (call_state_ == nullptr) uc_context_alloc(uc_, &call_state_);
  uc_context_save(uc_, call_state_);
  const std::uint32_t flags = Reg32(UC_X86_REG_EFLAGS);
  // The handler irets to F000:return_offset, whose stub raises E0h or E1h, and that leads to
  // ReturnFromGuestHandler.
  const std::uint16_t frame[3] = {return_offset, kBiosSegment, static_cast<std::uint16_t>(flags)};
  const auto sp = static_cast<std::uint16_t>(Reg16(UC_X86_REG_SP) - 6);
  Write(Linear(Reg16(UC_X86_REG_SS), sp), frame, sizeof frame);
  SetReg16(UC_X86_REG_SP, sp);
  const std::uint32_t cleared = flags & ~(kFlagInterrupt | kFlagTrap);
  uc_reg_write(uc_, UC_X86_REG_EFLAGS, &cleared);
  std::uint16_t handler[2];
  Read(static_cast<std::uint32_t>(vector) * 4, handler, sizeof handler);
  SetReg16(UC_X86_REG_CS, handler[1]);
  SetReg16(UC_X86_REG_IP, handler[0]);
}

void DosMachine::ReturnFromGuestHandler(std::uint32_t number) {
  if (number == kEndForBreak) {
    ended_by_dos_ = "DOS ended the program for Ctrl-Break";
    exit_code_ = 0;
    exited_ = true;
    uc_emu_stop(uc_);
    return;
  }
  // AL is read before the restore, which brings back the interrupted call's AX.
  const std::uint8_t answer = static_cast<std::uint8_t>(Reg16(UC_X86_REG_AX) & 0xFF);
  uc_context_restore(uc_, call_state_);
  if (number == kReturnFromBreak) {
    // The saved registers are back, so the interrupted INT 21h runs again; for a break at console
    // write 20, the rerun counts as write 21 and is written.
    DosCall();  // the handler returned: the call goes on
    return;
  }
  // Fail makes the interrupted call fail with 53h and carry set; any other answer, such as 2 from
  // DOS's own stub, ends the program.
  if (answer == kAnswerFail) {
    SetReg16(UC_X86_REG_AX, 0x53);  // failed through the critical-error handler
    SetCarry(true);
    return;
  }
  char why[80];
  std::snprintf(why, sizeof why, "DOS ended the program: its critical-error handler answered %u",
                answer);
  ended_by_dos_ = why;
  exit_code_ = 0;
  exited_ = true;
  uc_emu_stop(uc_);
}

// DOS.

DosMachine::OpenFile* DosMachine::FileOf(std::uint16_t handle) {
  // Handles below 5, past the slots, or in a freed slot give null.
  const int i = handle - kFirstHandle;
  if (i < 0 || i >= static_cast<int>(files_.size()) || !files_[static_cast<std::size_t>(i)]) {
    return nullptr;
  }
  return &*files_[static_cast<std::size_t>(i)];
}

void DosMachine::DosCall() {
  const std::uint16_t ax = Reg16(UC_X86_REG_AX);
  const std::uint8_t function = static_cast<std::uint8_t>(ax >> 8);
  const std::uint16_t ds = Reg16(UC_X86_REG_DS);
  const std::uint16_t dx = Reg16(UC_X86_REG_DX);
  switch (function) {
    case 0x09: {  // print a text ending in '$'
      raw_console_ += ReadText(Linear(ds, dx), '$');
      // AL returns '$', as DOS leaves it after function 09h.
      SetReg16(UC_X86_REG_AX, static_cast<std::uint16_t>((ax & 0xFF00) | '$'));
      break;
    }
    case 0x25: {  // set a vector
      const std::uint16_t v[2] = {dx, ds};
      // AL is the vector number, and DS:DX the new handler.
      Write(static_cast<std::uint32_t>(ax & 0xFF) * 4, v, sizeof v);
      break;
    }
    case 0x35: {  // get a vector
      std::uint16_t v[2];
      Read(static_cast<std::uint32_t>(ax & 0xFF) * 4, v, sizeof v);
      SetReg16(UC_X86_REG_BX, v[0]);
      SetReg16(UC_X86_REG_ES, v[1]);
      break;
    }
    case 0x30:  // DOS 5.0
      // AL 5 and AH 0: major version 5, minor 0.
      SetReg16(UC_X86_REG_AX, 0x0005);
      SetReg16(UC_X86_REG_BX, 0);
      SetReg16(UC_X86_REG_CX, 0);
      break;
    case 0x3C: {  // create: a file the program writes lands on the host
      const std::string name = ReadText(Linear(ds, dx), '\0');
      const int host = pc_.FileCreate(name.c_str());
      if (host < 0) {
        SetReg16(UC_X86_REG_AX, 3);  // path not found
        SetCarry(true);
        break;
      }
      // The lowest free slot is taken, so a closed handle's number is reused.
      std::size_t slot = 0;
      while (slot < files_.size() && files_[slot]) ++slot;
      if (slot == files_.size()) files_.emplace_back();
      files_[slot] = OpenFile{host, 0};
      SetReg16(UC_X86_REG_AX, static_cast<std::uint16_t>(slot + kFirstHandle));
      SetCarry(false);
      break;
    }
    case 0x3D:
      DosOpen();
      break;
    case 0x3E: {
      OpenFile* file = FileOf(Reg16(UC_X86_REG_BX));
      if (file == nullptr) {
        SetReg16(UC_X86_REG_AX, 6);  // invalid handle
        SetCarry(true);
        break;
      }
      if (file->host >= 0) pc_.FileClose(file->host);
      // Resetting frees the slot for reuse; files_ never shrinks.
      files_[static_cast<std::size_t>(Reg16(UC_X86_REG_BX) - kFirstHandle)].reset();
      SetCarry(false);
      break;
    }
    case 0x3F: {
      OpenFile* file = FileOf(Reg16(UC_X86_REG_BX));
      if (file == nullptr) {
        SetReg16(UC_X86_REG_AX, 6);
        SetCarry(true);
        break;
      }
      DosRead(*file);
      break;
    }
    case 0x40: {
      const std::uint16_t handle = Reg16(UC_X86_REG_BX);
      const std::uint16_t count = Reg16(UC_X86_REG_CX);
      // Only handles 1 and 2 reach the console; 0, 3 and 4 go to FileOf, which has no slot for
      // them, and end in error 5.
      if (handle != 1 && handle != 2) {
        // Only a file the program made takes writes; the scenario's files
        // are read-only.
        OpenFile* file = FileOf(handle);
        std::vector<std::uint8_t> bytes(count);
        Read(Linear(ds, dx), bytes.data(), count);
        const long wrote = file != nullptr && file->host >= 0
                               ? pc_.FileWrite(file->host, bytes.data(), count)
                               : -1;
        if (wrote < 0) {
          SetReg16(UC_X86_REG_AX, 5);  // access denied
          SetCarry(true);
          break;
        }
        SetReg16(UC_X86_REG_AX, static_cast<std::uint16_t>(wrote));
        SetCarry(false);
        break;
      }
      // The Nth console write is replaced by "^C" and the program's break handler; its bytes are
      // written only if the handler returns and the call runs again.
      if (++console_writes_ == events_.break_at_console_write) {
        raw_console_ += "^C\r\n";
        CallGuestHandler(0x23, kAfterBreak);
        break;
      }
      std::string bytes(count, '\0');
      Read(Linear(ds, dx), bytes.data(), count);
      raw_console_ += bytes;
      SetReg16(UC_X86_REG_AX, count);
      SetCarry(false);
      break;
    }
    case 0x42: {
      OpenFile* file = FileOf(Reg16(UC_X86_REG_BX));
      if (file == nullptr) {
        SetReg16(UC_X86_REG_AX, 6);
        SetCarry(true);
        break;
      }
      DosSeek(*file);
      break;
    }
    case 0x48:
      DosAllocate();
      break;
    case 0x49:
      DosFree();
      break;
    case 0x4A:
      DosResize();
      break;
    case 0x4C:
      // The exit code is AL.
      exit_code_ = ax & 0xFF;
      exited_ = true;
      uc_emu_stop(uc_);
      break;
    default: {
      char why[80];
      std::snprintf(why, sizeof why, "DOS function %02Xh, which this PC does not give", function);
      Fail(why);
      break;
    }
  }
}

void DosMachine::DosOpen() {
  const std::string name = ReadText(Linear(Reg16(UC_X86_REG_DS), Reg16(UC_X86_REG_DX)), '\0');
  OpenFile file;
  // The extra file is matched by its upper-cased name, and a host of -1 marks it as served from
  // extra_bytes_.
  if (!extra_name_.empty() && Upper(name) == extra_name_) {
    file.host = -1;
  } else {
    file.host = pc_.FileOpen(name.c_str(), false);
    if (file.host < 0) {
      SetReg16(UC_X86_REG_AX, 2);  // file not found
      SetCarry(true);
      return;
    }
  }
  std::size_t slot = 0;
  while (slot < files_.size() && files_[slot]) ++slot;
  if (slot == files_.size()) files_.emplace_back();
  files_[slot] = file;
  SetReg16(UC_X86_REG_AX, static_cast<std::uint16_t>(slot + kFirstHandle));
  SetCarry(false);
}

void DosMachine::DosRead(OpenFile& file) {
  const std::uint16_t count = Reg16(UC_X86_REG_CX);
  std::vector<std::uint8_t> bytes(count);
  long got = 0;
  if (file.host < 0) {
    // For 100 bytes at position 90 and a count of 64, left is 10 and got is 10; at position 100,
    // got is 0, the end of the file.
    const long left = static_cast<long>(extra_bytes_.size()) - file.position;
    got = std::max(0L, std::min<long>(left, count));
    if (got > 0)
      std::memcpy(bytes.data(), extra_bytes_.data() + file.position, static_cast<std::size_t>(got));
  } else {
    got = pc_.FileRead(file.host, bytes.data(), count);
  }
  // A negative count from the host reads as a fault of the drive.
  if (got < 0) {
    // A read fault on drive C: DOS asks the critical-error handler.
    SetReg16(UC_X86_REG_AX, 0x0002);  // reading, drive C:
    SetReg16(UC_X86_REG_DI, 0x000B);  // read fault
    CallGuestHandler(0x24, kAfterCriticalError);
    return;
  }
  file.position += got;
  Write(Linear(Reg16(UC_X86_REG_DS), Reg16(UC_X86_REG_DX)), bytes.data(),
        static_cast<std::size_t>(got));
  SetReg16(UC_X86_REG_AX, static_cast<std::uint16_t>(got));
  SetCarry(false);
}

void DosMachine::DosSeek(OpenFile& file) {
  // CX:DX is a signed 32-bit offset: CX FFFFh with DX FFF0h is -16, and with mode 2 on a 100-byte
  // file that gives 84.
  const auto offset = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(Reg16(UC_X86_REG_CX)) << 16 | Reg16(UC_X86_REG_DX));
  long base = 0;
  switch (Reg16(UC_X86_REG_AX) & 0xFF) {
    case 0:
      break;
    case 1:
      base = file.position;
      break;
    case 2:
      base = file.host < 0 ? static_cast<long>(extra_bytes_.size()) : pc_.FileLength(file.host);
      break;
    default:
      SetReg16(UC_X86_REG_AX, 1);  // invalid function
      SetCarry(true);
      return;
  }
  const long target = base + offset;
  // The extra file accepts any target that is not negative, even one past its end, where reads
  // give 0.
  if (target < 0 || (file.host >= 0 && pc_.FileSeek(file.host, target) != 0)) {
    SetReg16(UC_X86_REG_AX, 0x19);  // seek error
    SetCarry(true);
    return;
  }
  file.position = target;
  // The new position comes back in DX:AX, as DOS returns it.
  SetReg16(UC_X86_REG_AX, static_cast<std::uint16_t>(target & 0xFFFF));
  SetReg16(UC_X86_REG_DX, static_cast<std::uint16_t>(target >> 16));
  SetCarry(false);
}

// First fit, starting at the higher of 2000h and the end of the program's block, over the gaps
// between blocks sorted by segment, up to A000h. `largest` is the biggest gap. With the program
// cut to 1000h paragraphs and one block of 100h at 2000h, a request for 80h gets 2100h. Without a
// cut, the search starts at A000h and finds no room.
std::optional<std::uint16_t> DosMachine::FindRoom(std::uint16_t paragraphs,
                                                  std::uint16_t& largest) const {
  std::vector<Block> sorted = blocks_;
  std::sort(sorted.begin(), sorted.end(),
            [](const Block& a, const Block& b) { return a.segment < b.segment; });
  std::uint32_t at = std::max<std::uint32_t>(kFreeFrom, kPspSegment + program_paragraphs_);
  largest = 0;
  std::optional<std::uint16_t> found;
  auto gap = [&](std::uint32_t end) {
    const std::uint32_t room = end > at ? end - at : 0;
    largest = static_cast<std::uint16_t>(std::max<std::uint32_t>(largest, room));
    if (!found && room >= paragraphs) found = static_cast<std::uint16_t>(at);
  };
  for (const Block& b : sorted) {
    gap(b.segment);
    // The max keeps `at` from going back when blocks overlap or nest.
    at = std::max<std::uint32_t>(at, static_cast<std::uint32_t>(b.segment) + b.paragraphs);
  }
  gap(kFreeTo);
  return found;
}

void DosMachine::DosAllocate() {
  const std::uint16_t paragraphs = Reg16(UC_X86_REG_BX);
  std::uint16_t largest = 0;
  const std::optional<std::uint16_t> segment = FindRoom(paragraphs, largest);
  // A request for zero paragraphs is refused as well; with dos_alloc_fails set, BX reports no room
  // at all.
  if (scenario_.dos_alloc_fails || !segment || paragraphs == 0) {
    SetReg16(UC_X86_REG_AX, 8);  // not enough memory
    SetReg16(UC_X86_REG_BX, scenario_.dos_alloc_fails ? 0 : largest);
    SetCarry(true);
    return;
  }
  blocks_.push_back(Block{*segment, paragraphs});
  // A fresh block holds zeros, as the emulated PC's far heap gives it.
  const std::vector<std::uint8_t> zeros(static_cast<std::size_t>(paragraphs) * 16, 0);
  Write(Linear(*segment, 0), zeros.data(), zeros.size());
  held_bytes_ += static_cast<std::uint32_t>(paragraphs) * 16;
  // peak_bytes_ is the most ever held at once, which RunCom reports as far_alloc_peak.
  peak_bytes_ = std::max(peak_bytes_, held_bytes_);
  SetReg16(UC_X86_REG_AX, *segment);
  SetCarry(false);
}

void DosMachine::DosFree() {
  const std::uint16_t segment = Reg16(UC_X86_REG_ES);
  const auto it = std::find_if(blocks_.begin(), blocks_.end(),
                               [segment](const Block& b) { return b.segment == segment; });
  if (it == blocks_.end()) {
    SetReg16(UC_X86_REG_AX, 9);  // invalid memory block
    SetCarry(true);
    return;
  }
  // Only the count drops; the freed memory keeps its bytes.
  held_bytes_ -= static_cast<std::uint32_t>(it->paragraphs) * 16;
  blocks_.erase(it);
  SetCarry(false);
}

void DosMachine::DosResize() {
  // Only the program's own block is resized (a .COM gives back what it does
  // not use before it asks for blocks).
  const std::uint16_t paragraphs = Reg16(UC_X86_REG_BX);
  // Refused when ES is not the PSP, when a block is already held, or when the size exceeds 9000h;
  // BX then gives 9000h, the most it can be.
  if (Reg16(UC_X86_REG_ES) != kPspSegment || !blocks_.empty() ||
      paragraphs > kFreeTo - kPspSegment) {
    SetReg16(UC_X86_REG_AX, 8);
    SetReg16(UC_X86_REG_BX, static_cast<std::uint16_t>(kFreeTo - kPspSegment));
    SetCarry(true);
    return;
  }
  // Any size up to 9000h is accepted, larger than before as well.
  program_paragraphs_ = paragraphs;
  SetCarry(false);
}

// What the run leaves.

bool DosMachine::Int8Restored() {
  std::uint16_t v[2];
  Read(emu::kTimerVector * 4, v, sizeof v);
  // Restored means vector 8 again points at the BIOS timer stub F000:0010 that the constructor
  // set.
  return v[0] == kBiosTimer && v[1] == kBiosSegment;
}

std::string DosMachine::ProgramConsole() const {
  std::string out;
  out.reserve(raw_console_.size());
  for (std::size_t i = 0; i < raw_console_.size(); ++i) {
    // Each CR LF becomes LF; a CR on its own is kept.
    if (raw_console_[i] == '\r' && i + 1 < raw_console_.size() && raw_console_[i + 1] == '\n') {
      continue;
    }
    out += raw_console_[i];
  }
  return out;
}

std::uint32_t DosMachine::StackWritten(std::uint16_t image_end) {
  // Covers image_end up to FFFDh; the return word at FFFEh is left out.
  std::vector<std::uint8_t> segment(0xFFFE - image_end);
  Read(Linear(kPspSegment, image_end), segment.data(), segment.size());
  std::size_t lowest = 0;
  while (lowest < segment.size() && segment[lowest] == kUnwritten) ++lowest;
  return static_cast<std::uint32_t>(segment.size() - lowest);
}

bool DosMachine::ConsoleInTextMode() const {
  for (std::size_t i = 0; i < raw_console_.size(); ++i) {
    // An empty console passes; any LF at the start, or one not after a CR, fails.
    if (raw_console_[i] == '\n' && (i == 0 || raw_console_[i - 1] != '\r')) return false;
  }
  return true;
}

}  // namespace kelvaro::unicorn
