#include "emu/pc/emulated_pc.h"

#include <algorithm>
#include <string>
#include <tuple>

namespace kelvaro::emu {
namespace {

EmulatedPc* gCurrentPc = nullptr;

constexpr std::uint8_t kEndOfInterrupt = 0x20;
constexpr std::uint8_t kFloating = 0xFF;
constexpr std::uint64_t kPortAccessUs = 1;
constexpr int kDriveHeadOffset = 6;

// Keeps the processor inside an interrupt handler, so that no other tick
// interrupts it, for as long as the handler runs.
class InHandler {
 public:
  explicit InHandler(bool& flag) : flag_(flag) { flag_ = true; }
  ~InHandler() { flag_ = false; }
  InHandler(const InHandler&) = delete;
  InHandler& operator=(const InHandler&) = delete;

 private:
  bool& flag_;
};

}  // namespace

EmulatedPc::EmulatedPc(const Scenario& scenario, VirtualClock& clock, RunRecord& record,
                       DriveSet& drives)
    : clock_(clock),
      record_(record),
      primary_(0, scenario, drives, clock, record),
      secondary_(2, scenario, drives, clock, record),
      timer_(clock.now_us()),
      heap_(scenario.dos_alloc_fails),
      files_(scenario) {
  vectors_.fill(&EmulatedPc::BiosReturn);
  vectors_[kTimerVector] = &EmulatedPc::BiosTimer;
  gCurrentPc = this;
}

EmulatedPc::~EmulatedPc() {
  if (gCurrentPc == this) gCurrentPc = nullptr;
}

EmulatedPc* EmulatedPc::Current() {
  return gCurrentPc;
}

void EmulatedPc::BiosTimer() {
  EmulatedPc* pc = gCurrentPc;
  if (pc == nullptr) return;
  ++pc->bios_ticks_;
  // The BIOS calls the user tick interrupt before it acknowledges its own.
  if (const dos::InterruptHandler user = pc->vectors_[kUserTickVector]) user();
  pc->Out8(kPicCommandPort, kEndOfInterrupt);
}

void EmulatedPc::BiosReturn() {}

// Time and the timer interrupt.

void EmulatedPc::AdvanceTo(std::uint64_t target_us) {
  for (;;) {
    const auto tick = timer_.NextTickUs();
    if (!tick || *tick > target_us) break;
    if (clock_.now_us() < *tick) clock_.AdvanceUs(*tick - clock_.now_us());
    timer_.TickPassed();
    recent_count_ = 0;  // the program may act on the tick: a poll starts afresh
    pic_.RequestTimer();
    DeliverTimerInterrupts();
  }
  if (clock_.now_us() < target_us) clock_.AdvanceUs(target_us - clock_.now_us());
}

void EmulatedPc::DeliverTimerInterrupts() {
  // No interrupt reaches the processor while it runs a handler; a tick
  // requested meanwhile comes once the handler has returned.
  while (!in_handler_ && pic_.TakeTimerInterrupt()) {
    const dos::InterruptHandler handler = vectors_[kTimerVector];
    if (handler == nullptr) throw PcAbort("the timer interrupt came with no handler in vector 8");
    ++timer_interrupts_;
    if (timer_.divisor() != 0x10000) ++fast_timer_ticks_;
    InHandler running(in_handler_);
    handler();
  }
}

void EmulatedPc::BeforeAccess() {
  // Time the clock moved on elsewhere: its ticks come first.
  AdvanceTo(clock_.now_us());
}

void EmulatedPc::AfterAccess() {
  AdvanceTo(clock_.now_us() + kPortAccessUs);
  DeliverTimerInterrupts();
}

void EmulatedPc::Idle() {
  BeforeAccess();
  recent_count_ = 0;
  std::optional<std::uint64_t> due;
  if (!in_handler_ && pic_.TimerCanArrive()) due = timer_.NextTickUs();
  for (IdeChannel* channel : {&primary_, &secondary_}) {
    if (const auto change = channel->NextChangeUs()) due = due ? std::min(*due, *change) : *change;
  }
  if (!due) {
    std::string why = "the program waits, but no timer tick can arrive (";
    if (!timer_.NextTickUs()) {
      why += "the timer is stopped";
    } else if (in_handler_) {
      why += "it waits inside the timer interrupt's handler";
    } else if ((pic_.mask() & 1) != 0) {
      why += "IRQ 0 is masked";
    } else {
      why += "the last tick was never acknowledged";
    }
    throw PcAbort(why + ") and no drive will change");
  }
  if (*due > kLongestRunUs) {
    throw PcAbort("the program is still waiting after 24 hours of emulated time");
  }
  AdvanceTo(*due);
  DeliverTimerInterrupts();
}

// Polling.

std::optional<std::uint64_t> EmulatedPc::NextEventUs() {
  std::optional<std::uint64_t> next = timer_.NextTickUs();
  for (IdeChannel* channel : {&primary_, &secondary_}) {
    if (const auto change = channel->NextChangeUs())
      next = next ? std::min(*next, *change) : *change;
  }
  return next;
}

bool EmulatedPc::Repeatable(AccessKind kind, std::uint16_t port) {
  // The data register moves the drive's data on with every access.
  const auto moves_data = [this](std::uint16_t p) {
    int offset = 0;
    return ChannelAt(p, offset) != nullptr && offset == 0;
  };
  int offset = 0;
  switch (kind) {
    case AccessKind::kIn8:
      return !moves_data(port);
    case AccessKind::kIn16:
      return !moves_data(port) && !moves_data(static_cast<std::uint16_t>(port + 1));
    case AccessKind::kOut8:
      return ChannelAt(port, offset) != nullptr && offset == kDriveHeadOffset;
    case AccessKind::kOut16:
      break;
  }
  return false;
}

void EmulatedPc::NotePoll(AccessKind kind, std::uint16_t port, std::uint16_t value) {
  if (!state_) return;
  // An access of any other kind ends a poll, and so does time that passed
  // between two accesses (a wait, a drive's delay).
  if (!Repeatable(kind, port)) {
    recent_count_ = 0;
    return;
  }
  PortAccess access{clock_.now_us(), std::nullopt, port, value, kind};
  if (recent_count_ > 0 &&
      recent_[(recent_count_ - 1) % recent_.size()].at_us + kPortAccessUs != access.at_us) {
    recent_count_ = 0;
  }
  if (recent_count_ == 0) repeats_.fill(0);
  for (std::size_t round = 1; round <= kLongestPollRound; ++round) {
    const bool same =
        recent_count_ >= round && recent_[(recent_count_ - round) % recent_.size()].SameAs(access);
    repeats_[round - 1] = same ? repeats_[round - 1] + 1 : 0;
  }

  // The shortest round that has come again whole.
  std::size_t round = 1;
  while (round <= kLongestPollRound && repeats_[round - 1] < round) ++round;
  bool poll = false;
  if (round <= kLongestPollRound) {
    access.state = state_();
    const PortAccess& before = recent_[(recent_count_ - round) % recent_.size()];
    poll = repeats_[round - 1] >= round * (kPollRounds - 1) && before.state == access.state;
  }
  recent_[recent_count_ % recent_.size()] = access;
  ++recent_count_;
  if (poll) SkipRounds(access.at_us, round);
}

void EmulatedPc::SkipRounds(std::uint64_t at_us, std::size_t round) {
  // Whole rounds of `round` accesses, 1 us each, are passed while every
  // access in them comes before the next event; the one that reaches it is
  // made for real. The clock then stands where it would after the last
  // passed round's copy of this access.
  const auto next = NextEventUs();
  if (!next || *next <= at_us + round) return;
  const std::uint64_t rounds = (*next - 1 - at_us) / round;
  clock_.AdvanceUs(rounds * round * kPortAccessUs);
  recent_count_ = 0;
}

// Ports.

std::uint8_t EmulatedPc::In8(std::uint16_t port) {
  access_frame_ = __builtin_frame_address(0);
  BeforeAccess();
  const std::uint8_t value = Read8(port);
  NotePoll(AccessKind::kIn8, port, value);
  AfterAccess();
  return value;
}

std::uint16_t EmulatedPc::In16(std::uint16_t port) {
  access_frame_ = __builtin_frame_address(0);
  BeforeAccess();
  int offset = 0;
  IdeChannel* channel = ChannelAt(port, offset);
  std::uint16_t value = 0;
  if (channel != nullptr && offset == 0) {
    value = channel->ReadData();
  } else {
    // The bus splits a word access to byte registers into two byte accesses.
    value =
        static_cast<std::uint16_t>(Read8(port) | Read8(static_cast<std::uint16_t>(port + 1)) << 8);
  }
  NotePoll(AccessKind::kIn16, port, value);
  AfterAccess();
  return value;
}

void EmulatedPc::Out8(std::uint16_t port, std::uint8_t value) {
  access_frame_ = __builtin_frame_address(0);
  BeforeAccess();
  Write8(port, value);
  NotePoll(AccessKind::kOut8, port, value);
  AfterAccess();
}

void EmulatedPc::Out16(std::uint16_t port, std::uint16_t value) {
  access_frame_ = __builtin_frame_address(0);
  BeforeAccess();
  int offset = 0;
  IdeChannel* channel = ChannelAt(port, offset);
  if (channel != nullptr && offset == 0) {
    channel->WriteData(value);
  } else {
    Write8(port, static_cast<std::uint8_t>(value & 0xFF));
    Write8(static_cast<std::uint16_t>(port + 1), static_cast<std::uint8_t>(value >> 8));
  }
  NotePoll(AccessKind::kOut16, port, value);
  AfterAccess();
}

// The command block registers give their offset 0 to 7; the control block
// register gives -1.
IdeChannel* EmulatedPc::ChannelAt(std::uint16_t port, int& offset) {
  for (auto [channel, base, control] :
       {std::tuple{&primary_, kPrimaryBase, kPrimaryControl},
        std::tuple{&secondary_, kSecondaryBase, kSecondaryControl}}) {
    if (port >= base && port < base + 8) {
      offset = port - base;
      return channel;
    }
    if (port == control) {
      offset = -1;
      return channel;
    }
  }
  return nullptr;
}

std::uint8_t EmulatedPc::Read8(std::uint16_t port) {
  int offset = 0;
  if (IdeChannel* channel = ChannelAt(port, offset)) {
    return offset < 0 ? channel->ReadAltStatus() : channel->Read(offset);
  }
  switch (port) {
    case kPicCommandPort:
      return pic_.ReadCommand();
    case kPicMaskPort:
      return pic_.mask();
    default:
      // Nothing else answers; reading back the timer's counters is not needed.
      return kFloating;
  }
}

void EmulatedPc::Write8(std::uint16_t port, std::uint8_t value) {
  int offset = 0;
  if (IdeChannel* channel = ChannelAt(port, offset)) {
    if (offset < 0) {
      channel->WriteDeviceControl(value);
    } else {
      channel->Write(offset, value);
    }
    return;
  }
  switch (port) {
    case kPicCommandPort:
      pic_.WriteCommand(value);
      break;
    case kPicMaskPort:
      pic_.WriteMask(value);
      break;
    case kTimerControlPort:
      timer_.WriteControl(value);
      break;
    case kTimerCounter0Port:
      timer_.WriteCount(value, clock_.now_us());
      break;
    default:
      break;
  }
}

// Vectors, console, the end of the run.

dos::InterruptHandler EmulatedPc::GetVector(int number) {
  if (number < 0 || number >= static_cast<int>(vectors_.size())) return nullptr;
  return vectors_[static_cast<std::size_t>(number)];
}

void EmulatedPc::SetVector(int number, dos::InterruptHandler handler) {
  if (number < 0 || number >= static_cast<int>(vectors_.size())) return;
  vectors_[static_cast<std::size_t>(number)] = handler;
}

void EmulatedPc::WriteStdout(const char* bytes, std::size_t length) {
  if (bytes == nullptr) return;
  record_.console.append(bytes, length);
  if (listener_ != nullptr) listener_->Console(bytes, length);
}

bool EmulatedPc::IdeInterruptPending(int position) {
  IdeChannel& channel = position < 2 ? primary_ : secondary_;
  AtapiDevice* unit = channel.Unit(position & 1);
  if (unit == nullptr) return false;
  unit->Settle();
  return unit->interrupt_pending();
}

std::uint64_t EmulatedPc::stray_data_accesses() const {
  return primary_.stray_data_accesses() + secondary_.stray_data_accesses();
}

void EmulatedPc::Finish() {
  for (IdeChannel* channel : {&primary_, &secondary_}) {
    for (int unit = 0; unit < 2; ++unit) {
      if (AtapiDevice* drive = channel->Unit(unit)) drive->Abandon();
    }
  }
  PcRecord pc;
  pc.timer_divisor = timer_.programmed();
  pc.timer_mode = timer_.last_control();
  pc.int8_restored = vectors_[kTimerVector] == &EmulatedPc::BiosTimer;
  pc.fast_timer_ticks = fast_timer_ticks_;
  pc.far_alloc_peak = heap_.peak();
  pc.stray_eois = pic_.stray_eois();
  record_.pc = pc;
  record_.handles_at_exit = files_.open_count();
  record_.memory_blocks_at_exit = heap_.blocks();
}

}  // namespace kelvaro::emu
