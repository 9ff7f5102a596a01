// The one entry of the editions: core's state reset at its start, the
// edition's parts and hooks in force for the run alone, and the entry asked
// for the trace and the exit status in that order.
#include "core/run/run_program.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/access/clock.h"
#include "core/edition/edition_hooks.h"
#include "tests/support/fake_access_layer.h"
#include "win32/win32_hooks.h"

namespace kelvaro {
namespace {

using test::FakeAccessLayer;

// Records what RunProgram asks of it, and what was in force when it did.
class RecordingEntry final : public ProgramEntry {
 public:
  explicit RecordingEntry(const AccessLayer& edition) : edition_(edition) {}

  void OpenTrace() override {
    calls.push_back("open");
    bound_at_open = gAccess.console == &edition_ && gAccess.files == &edition_ &&
                    gAccess.transport == &edition_ && gAccess.clock == &edition_;
    hooks_at_open = gHooks;
    start_time_at_open = gRun.startTime;
    if (throw_at_open) throw std::runtime_error("ended inside the run");
  }
  int ExitStatusOf(const RunOutcome& outcome) override {
    calls.push_back("status");
    ended = outcome.end;
    return 40 + static_cast<int>(outcome.end);
  }
  void CloseTrace(int exit_code) override { calls.push_back("close " + std::to_string(exit_code)); }

  bool throw_at_open = false;
  std::vector<std::string> calls;
  bool bound_at_open = false;
  const EditionHooks* hooks_at_open = nullptr;
  std::uint32_t start_time_at_open = 0;
  RunEnd ended = RunEnd::kDrivesDone;

 private:
  const AccessLayer& edition_;
};

void ExpectNothingBound() {
  EXPECT_EQ(gAccess.console, nullptr);
  EXPECT_EQ(gAccess.files, nullptr);
  EXPECT_EQ(gAccess.transport, nullptr);
  EXPECT_EQ(gAccess.clock, nullptr);
  EXPECT_EQ(gHooks, nullptr);
}

// As an edition's entry finds the program: nothing bound, and a clock
// reading left behind by an earlier run.
void LeaveEarlierRunBehind() {
  UnbindAccess();
  gHooks = nullptr;
  gRun.startTime = 1234;
}

TEST(RunProgram, RunsTheUpdateOrTheListingWithTheEditionBoundForTheRunAlone) {
  struct Case {
    bool list;
    RunEnd end;
  };
  for (const Case c : {Case{false, RunEnd::kNoTarget}, Case{true, RunEnd::kListed}}) {
    FakeAccessLayer fake;
    LeaveEarlierRunBehind();
    RecordingEntry entry(fake);
    const int exit_code = RunProgram(PartsOf(fake), win32::Win32Hooks(), entry, c.list);

    const int expected = 40 + static_cast<int>(c.end);
    EXPECT_EQ(exit_code, expected) << c.list;
    EXPECT_EQ(entry.ended, c.end) << c.list;
    EXPECT_EQ(entry.calls,
              (std::vector<std::string>{"open", "status", "close " + std::to_string(expected)}));
    EXPECT_TRUE(entry.bound_at_open);
    EXPECT_EQ(entry.hooks_at_open, &win32::Win32Hooks());
    EXPECT_EQ(entry.start_time_at_open, 0u) << "core's state is reset before the run";
    EXPECT_EQ(fake.init_calls, 1);
    EXPECT_EQ(fake.end_calls, 1);
    ExpectNothingBound();
  }
}

TEST(RunProgram, UnbindsTheEditionWhenTheProgramIsEndedInsideTheRun) {
  FakeAccessLayer fake;
  LeaveEarlierRunBehind();
  RecordingEntry entry(fake);
  entry.throw_at_open = true;
  EXPECT_THROW(RunProgram(PartsOf(fake), win32::Win32Hooks(), entry, false), std::runtime_error);
  EXPECT_TRUE(entry.bound_at_open);
  EXPECT_EQ(entry.calls, std::vector<std::string>{"open"});
  ExpectNothingBound();
}

}  // namespace
}  // namespace kelvaro
