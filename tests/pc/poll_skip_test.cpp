// Passing over polling at once: a poll of a busy drive ends at the same
// emulated microsecond, with the same ticks on the way, as when every round
// is run; accesses that are not yet a poll, or move data, take their own time.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/pc/pc_bench.h"

namespace kelvaro::emu {
namespace {

// A drive that stays busy for 20 ms after each PACKET command: a poll of it
// spans about twenty ticks of the fast timer.
constexpr char kSlowDrive[] = R"({"drives":[{"at":"ide0","ide_busy_us":20000}]})";

std::vector<std::uint64_t> gTicks;
VirtualClock* gClock = nullptr;
// The polling program's own state, as the emulated PC is told it: a loop
// that counts its rounds changes it with each.
std::uint64_t gProgramState = 0;

void LoggingTick() {
  gTicks.push_back(gClock->now_us());
  EmulatedPc::Current()->Out8(kPicCommandPort, 0x20);
}

// The bench with the DOS edition's fast tick, and polling passed over or not.
struct SlowDriveBench {
  explicit SlowDriveBench(bool skip) : bench(kSlowDrive), host(bench, 0) {
    gTicks.clear();
    gClock = &bench.clock;
    gProgramState = 0;
    if (skip) bench.pc.set_skip_polling([] { return gProgramState; });
    bench.pc.SetVector(kTimerVector, &LoggingTick);
    bench.pc.Out8(kTimerControlPort, 0x36);
    bench.pc.Out8(kTimerCounter0Port, 0xCD);
    bench.pc.Out8(kTimerCounter0Port, 0x04);
  }
  std::uint64_t Now() const { return bench.clock.now_us(); }

  PcBench bench;
  IdeHost host;
};

// One round of a polling loop; returns the status it read.
using Round = std::function<std::uint8_t(IdeHost&)>;

struct PollShape {
  const char* name;
  Round round;
};
inline void PrintTo(const PollShape& shape, std::ostream* os) {
  *os << shape.name;
}

const PollShape kShapes[] = {
    {"AltStatus", [](IdeHost& h) { return h.Alt(); }},
    {"Status", [](IdeHost& h) { return h.Status(); }},
    // As the DOS transport waits for a drive before its PACKET command.
    {"SelectAltStatus",
     [](IdeHost& h) {
       h.Select();
       h.Alt();
       return h.Status();
     }},
    // A floating port between, and a byte register read as a word.
    {"FloatingAndWord",
     [](IdeHost& h) {
       h.Read(2);
       return static_cast<std::uint8_t>(h.Alt() |
                                        (EmulatedPc::Current()->In16(0x80) == 0xFFFF ? 0 : 1));
     }},
};

// What a poll of the busy drive came to: when the read that found BSY clear
// was made, the ticks on the way, and how many rounds ran.
struct PollEnd {
  std::uint64_t ready_us = 0;
  std::vector<std::uint64_t> ticks;
  long rounds = 0;
};

PollEnd Poll(const PollShape& shape, bool skip) {
  SlowDriveBench b(skip);
  b.host.Packet(0);
  PollEnd end;
  std::uint8_t status = kAtaBsy;
  while ((status & kAtaBsy) != 0) {
    status = shape.round(b.host);
    ++end.rounds;
  }
  end.ready_us = b.Now();
  end.ticks = gTicks;
  return end;
}

class PollShapes : public testing::TestWithParam<PollShape> {};

TEST_P(PollShapes, EndsAtTheSameMicrosecondWithTheSameTicks) {
  const PollEnd every_round = Poll(GetParam(), false);
  const PollEnd skipped = Poll(GetParam(), true);
  ASSERT_GE(every_round.ticks.size(), 15u);
  EXPECT_EQ(skipped.ready_us, every_round.ready_us);
  EXPECT_EQ(skipped.ticks, every_round.ticks);
  // Each tick costs a few rounds to see the poll again; the rest are passed.
  EXPECT_LT(skipped.rounds * 20, every_round.rounds);
}

INSTANTIATE_TEST_SUITE_P(Shapes, PollShapes, testing::ValuesIn(kShapes),
                         [](const testing::TestParamInfo<PollShape>& p) { return p.param.name; });

// Accesses that only look like a poll take 1 us each: too few rounds yet (a
// few commands in a row that each fail at once read the same registers), a
// loop whose own state changes each round, or rounds that move data or
// write more than the drive select.
struct NotAPoll {
  const char* name;
  Round round;
  std::size_t accesses_per_round;
  std::size_t rounds;
};
inline void PrintTo(const NotAPoll& c, std::ostream* os) {
  *os << c.name;
}

class NotPolls : public testing::TestWithParam<NotAPoll> {};

TEST_P(NotPolls, TakeOneMicrosecondPerAccess) {
  SlowDriveBench b(true);
  b.host.Packet(0);
  const std::uint64_t start = b.Now();
  for (std::size_t i = 0; i < GetParam().rounds; ++i) GetParam().round(b.host);
  EXPECT_EQ(b.Now() - start, GetParam().rounds * GetParam().accesses_per_round);
}

const NotAPoll kNotPolls[] = {
    {"TooFewRounds",
     [](IdeHost& h) {
       h.Select();
       h.Alt();
       return h.Status();
     },
     3, EmulatedPc::kPollRounds - 1},
    {"CountedRounds",
     [](IdeHost& h) {
       ++gProgramState;
       return h.Alt();
     },
     1, 100},
    // The secondary channel has no drive: its data register floats, yet a
    // read of it is a data transfer.
    {"DataRegister",
     [](IdeHost&) { return static_cast<std::uint8_t>(EmulatedPc::Current()->In16(0x170)); }, 1,
     100},
    {"TaskRegisterWrite",
     [](IdeHost& h) {
       h.Write(4, 0x12);
       return h.Alt();
     },
     2, 100},
};

INSTANTIATE_TEST_SUITE_P(Cases, NotPolls, testing::ValuesIn(kNotPolls),
                         [](const testing::TestParamInfo<NotAPoll>& p) { return p.param.name; });

}  // namespace
}  // namespace kelvaro::emu
