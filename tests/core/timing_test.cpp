// Waits on the millisecond clock, on emulated time.
#include <gtest/gtest.h>

#include "core/access_layer.h"
#include "emu/drive_set.h"
#include "emu/run_record.h"
#include "emu/scenario/scenario.h"
#include "emu/windows/emulated_windows.h"
#include "tests/support/null_win32_api.h"
#include "win32/timing.h"
#include "win32/win32_state.h"

namespace kelvaro {
namespace {

struct EmulatedClock {
  emu::Scenario scenario;
  emu::VirtualClock clock;
  emu::RunRecord record;
  emu::DriveSet drives{scenario, clock, record};
  emu::EmulatedWindows windows{scenario, clock, record, drives};
};

TEST(WaitTime, WaitsExactlyTheEmulatedMilliseconds) {
  EmulatedClock w;
  w.clock.Advance(123);
  win32::WaitTime(w.windows, 2000);
  EXPECT_EQ(w.clock.now(), 2123u);
  EXPECT_EQ(win32::gWin32.gTmPeriod, 1u);
}

// The emulated Windows, with the clock readings and sleeps counted.
class CountingWindows final : public test::NullWin32Api {
 public:
  explicit CountingWindows(win32::Win32Api& windows) : windows_(windows) {}
  unsigned timeBeginPeriod(unsigned period) override { return windows_.timeBeginPeriod(period); }
  unsigned timeEndPeriod(unsigned period) override { return windows_.timeEndPeriod(period); }
  win32::Dword timeGetTime() override {
    ++readings;
    return windows_.timeGetTime();
  }
  void Sleep(win32::Dword ms) override {
    ++sleeps;
    windows_.Sleep(ms);
  }
  long readings = 0;
  long sleeps = 0;

 private:
  win32::Win32Api& windows_;
};

// A reading costs a tenth of a millisecond of emulated time, so a wait that
// spun on the clock throughout would read it a million times in 100 s.
TEST(WaitTime, SleepsThroughTheBulkOfALongWait) {
  EmulatedClock w;
  CountingWindows counted(w.windows);
  w.clock.Advance(7);
  win32::WaitTime(counted, 100000);
  EXPECT_EQ(w.clock.now(), 100007u);  // no sooner, and not a millisecond later
  EXPECT_EQ(gRun.lapTime - gRun.startTime, 100000u);
  EXPECT_LT(counted.readings, 100);
  EXPECT_GE(counted.sleeps, 1);
}

TEST(WaitTime, ShortWaitsEndOnTheMillisecond) {
  for (long ms : {1, 2, 3, 10, 999}) {
    EmulatedClock w;
    win32::WaitTime(w.windows, ms);
    EXPECT_EQ(gRun.lapTime - gRun.startTime, static_cast<std::uint32_t>(ms)) << ms;
    EXPECT_EQ(w.clock.now(), static_cast<std::uint64_t>(ms)) << ms;
  }
}

TEST(WaitTime, ZeroReturnsAfterOneClockReading) {
  EmulatedClock w;
  win32::WaitTime(w.windows, 0);
  EXPECT_EQ(gRun.lapTime - gRun.startTime, 0u);
  EXPECT_EQ(w.clock.now(), 0u);
}

// A clock that starts just before its 32-bit wrap.
class WrappingClock final : public test::NullWin32Api {
 public:
  unsigned timeBeginPeriod(unsigned period) override { return period >= 3 ? 0 : 97; }
  unsigned timeEndPeriod(unsigned) override { return 0; }
  win32::Dword timeGetTime() override { return now++; }
  win32::Dword now = 0xFFFFFF00u;
};

TEST(WaitTime, LastsAsLongAcrossTheClockWrap) {
  WrappingClock clock;
  win32::WaitTime(clock, 0x200);
  EXPECT_EQ(gRun.lapTime - gRun.startTime, 0x200u);
  EXPECT_EQ(win32::gWin32.gTmPeriod, 3u);  // the finest period the timer granted
}

}  // namespace
}  // namespace kelvaro
