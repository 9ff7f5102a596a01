// The program's answers to what DOS does on its own: Ctrl-Break (interrupt
// 23h) and critical errors (interrupt 24h). While the program has the timer,
// neither may end it: DOS would leave vector 8 pointing into freed memory
// with the timer running fast. The copies of KELVARO.COM without the
// handlers show the harm the handlers prevent.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "emu/scenario/scenario_parser.h"
#include "release/release_facts.h"
#include "tests/unicorn/com_run.h"

namespace kelvaro::unicorn {
namespace {

const ComPrograms kPrograms{KELVARO_COM_PATH, KELDEF_COM_PATH, KELCHECK_COM_PATH};

emu::Scenario Load(const char* name) {
  return emu::LoadScenarioFile(std::string(KELVARO_DOS_SCENARIOS) + "/" + name + ".json");
}

// A copy of a program (and its symbols) whose break and critical-error
// handlers are never installed: the function that installs them returns at
// once.
std::string WithoutHandlers(const std::string& com_path) {
  const std::filesystem::path folder = std::filesystem::path(KELVARO_UNICORN_RUNS) / "no-handlers";
  std::filesystem::create_directories(folder);
  const std::filesystem::path original(com_path);
  std::ifstream in(original, std::ios::binary);
  std::string com((std::istreambuf_iterator<char>(in)), {});
  std::filesystem::path symbols = original;
  symbols.replace_extension(".SYM");
  std::ifstream listing(symbols);
  std::string address, type, name;
  bool patched = false;
  while (listing >> address >> type >> name) {
    if (name != "_ZN7kelvaro3dos3com6RealPc20InstallBreakHandlersEv") continue;
    const std::size_t at = std::stoul(address, nullptr, 16) - 0x100;  // loaded at 100h
    com[at] = '\x66';                                                 // retl
    com[at + 1] = '\xC3';
    patched = true;
  }
  EXPECT_TRUE(patched);
  const std::filesystem::path copy = folder / original.filename();
  std::ofstream(copy, std::ios::binary) << com;
  std::filesystem::copy_file(symbols, folder / symbols.filename(),
                             std::filesystem::copy_options::overwrite_existing);
  return copy.string();
}

ComPrograms WithoutHandlers() {
  // No scenario here gives release files: KELCHECK.COM is not run.
  return ComPrograms{WithoutHandlers(KELVARO_COM_PATH), WithoutHandlers(KELDEF_COM_PATH),
                     KELCHECK_COM_PATH};
}

TEST(DosInterrupts, CtrlBreakDuringTheUpdateIsIgnored) {
  DosEvents events;
  events.break_at_console_write = 20;  // amid the progress lines
  const emu::RunRecord r = RunCom(Load("dvdrw-update"), kPrograms, events);
  ASSERT_FALSE(r.aborted) << *r.aborted;
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.console.find("^C\n"), std::string::npos);
  EXPECT_NE(r.console.find("\nSuccess to update the firmware."), std::string::npos);
  EXPECT_EQ(r.drives[0].revision, release::kVersion);
  EXPECT_TRUE(r.pc->int8_restored);
  EXPECT_EQ(r.pc->timer_divisor, 0u);
}

TEST(DosInterrupts, CtrlBreakBeforeTheTimerIsTakenEndsTheProgramAsDosDoes) {
  DosEvents events;
  events.break_at_console_write = 1;  // the banner
  const emu::RunRecord r = RunCom(Load("dvdrw-update"), kPrograms, events);
  ASSERT_TRUE(r.aborted);
  EXPECT_EQ(*r.aborted, "DOS ended the program for Ctrl-Break");
  EXPECT_TRUE(r.commands.empty());
  EXPECT_TRUE(r.pc->int8_restored);
  EXPECT_EQ(r.pc->fast_timer_ticks, 0u);
}

TEST(DosInterrupts, WithoutTheHandlerCtrlBreakLeavesTheTimerRunningFast) {
  DosEvents events;
  events.break_at_console_write = 20;
  const emu::RunRecord r = RunCom(Load("dvdrw-update"), WithoutHandlers(), events);
  ASSERT_TRUE(r.aborted);
  EXPECT_FALSE(r.pc->int8_restored);
  EXPECT_NE(r.pc->timer_divisor, 0u);
}

TEST(DosInterrupts, ACriticalErrorFailsTheReadAndTheRunEndsCleanly) {
  // The kernel part cannot be read past 70000 bytes: the third piece fails.
  const emu::RunRecord r = RunCom(Load("kernel-part-read-error"), kPrograms);
  ASSERT_FALSE(r.aborted) << *r.aborted;
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.console.find("\nFailed to load binary kernel file.(offset = 10000h)"),
            std::string::npos);
  EXPECT_TRUE(r.pc->int8_restored);
  EXPECT_EQ(r.pc->timer_divisor, 0u);
}

TEST(DosInterrupts, WithoutTheHandlerACriticalErrorEndsTheProgramWithTheTimerTaken) {
  const emu::RunRecord r = RunCom(Load("kernel-part-read-error"), WithoutHandlers());
  ASSERT_TRUE(r.aborted);
  EXPECT_EQ(*r.aborted, "DOS ended the program: its critical-error handler answered 2");
  EXPECT_FALSE(r.pc->int8_restored);
}

}  // namespace
}  // namespace kelvaro::unicorn
