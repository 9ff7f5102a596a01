// The DOS edition's memory: a real-mode program has its one 256 KB buffer
// and small fixed tables, and nothing else. A DOS run on the emulated PC is
// watched for heap use by the program's own code: every allocation outside
// the emulated PC's work is counted.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "dos/dos_edition.h"
#include "emu/drive_set.h"
#include "emu/pc/emulated_pc.h"
#include "emu/scenario/scenario_parser.h"
#include "release/release_facts.h"

namespace {

// Counting is on only around RunDosProgram. The byte total is printed only when the allocation
// count is wrong.
std::atomic<bool> gCounting{false};
std::atomic<long> gProgramAllocations{0};
std::atomic<long> gProgramBytes{0};

// Counts the allocation when counting is on. A size of 0 becomes 1, so a successful new never
// returns null. A failed malloc throws bad_alloc, as operator new must.
void* Allocate(std::size_t size) {
  if (gCounting.load()) {
    ++gProgramAllocations;
    gProgramBytes += static_cast<long>(size);
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

// Replaces the global operator new for the whole test binary, gtest included. That is why counting
// must be switched off outside the program's run.
void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
// Each delete form frees with free, to match the malloc in Allocate. The sized forms ignore the
// size.
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

namespace kelvaro {
namespace {

// Stops counting while the emulated PC works: its drives, log and console
// are the test's, not the program's.
class NotCounted {
 public:
  // exchange turns counting off and saves its prior state. The destructor puts that state back, so
  // counting resumes after each PC call made during the run.
  NotCounted() : was_(gCounting.exchange(false)) {}
  ~NotCounted() { gCounting = was_; }

 private:
  bool was_;
};

// Forwards each hardware call to the emulated PC. Calls that may allocate inside the emulation are
// wrapped in NotCounted. GetVector, FileLength, FileSeek and FileError forward unpaused, so any
// heap use on those paths would count against the program.
class WatchedPc final : public dos::PcHardware {
 public:
  explicit WatchedPc(emu::EmulatedPc& pc) : pc_(pc) {}
  std::uint8_t In8(std::uint16_t port) override {
    NotCounted pause;
    return pc_.In8(port);
  }
  std::uint16_t In16(std::uint16_t port) override {
    NotCounted pause;
    return pc_.In16(port);
  }
  void Out8(std::uint16_t port, std::uint8_t value) override {
    NotCounted pause;
    pc_.Out8(port, value);
  }
  void Out16(std::uint16_t port, std::uint16_t value) override {
    NotCounted pause;
    pc_.Out16(port, value);
  }
  dos::InterruptHandler GetVector(int number) override { return pc_.GetVector(number); }
  void SetVector(int number, dos::InterruptHandler handler) override {
    NotCounted pause;
    pc_.SetVector(number, handler);
  }
  void Idle() override {
    NotCounted pause;
    pc_.Idle();
  }
  // Far blocks come from the emulated PC, not the heap. They are measured by far_alloc_peak
  // instead of the allocation counter.
  void* FarAlloc(std::uint32_t bytes) override {
    NotCounted pause;
    return pc_.FarAlloc(bytes);
  }
  void FarFree(void* block) override {
    NotCounted pause;
    pc_.FarFree(block);
  }
  void WriteStdout(const char* bytes, std::size_t length) override {
    NotCounted pause;
    pc_.WriteStdout(bytes, length);
  }
  int FileOpen(const char* name, bool text) override {
    NotCounted pause;
    return pc_.FileOpen(name, text);
  }
  long FileLength(int handle) override { return pc_.FileLength(handle); }
  int FileSeek(int handle, long offset) override { return pc_.FileSeek(handle, offset); }
  long FileRead(int handle, void* buffer, long bytes) override {
    NotCounted pause;
    return pc_.FileRead(handle, buffer, bytes);
  }
  bool FileGets(int handle, char* line, int capacity) override {
    NotCounted pause;
    return pc_.FileGets(handle, line, capacity);
  }
  bool FileError(int handle) override { return pc_.FileError(handle); }
  void FileClose(int handle) override {
    NotCounted pause;
    pc_.FileClose(handle);
  }
  int FileCreate(const char* name) override {
    NotCounted pause;
    return pc_.FileCreate(name);
  }
  long FileWrite(int handle, const void* bytes, long length) override {
    NotCounted pause;
    return pc_.FileWrite(handle, bytes, length);
  }

 private:
  emu::EmulatedPc& pc_;
};

// The scenario has two drives, at ide0 and ide3, with the part file beside the program.
TEST(DosMemory, TheProgramHoldsItsOneBufferAndNoHeap) {
  const emu::Scenario scenario = emu::ParseScenario(
      R"({"os":"dos","files":{"@releaseFile":{"dvdrw_part":{}}},
          "drives":[{"at":"ide0"},{"at":"ide3","stay_in_kernel":0}]})",
      ".");
  emu::VirtualClock clock;
  emu::RunRecord record;
  emu::DriveSet drives(scenario, clock, record);
  emu::EmulatedPc pc(scenario, clock, record, drives);
  WatchedPc watched(pc);

  // Reset just before counting starts, so allocations made while building the scenario and
  // emulated PC are excluded.
  gProgramAllocations = 0;
  gCounting = true;
  const int exit_code = dos::RunDosProgram(watched);
  gCounting = false;
  pc.Finish();

  EXPECT_EQ(exit_code, 0) << record.console;
  // States()[1] is the drive at ide3, the second listed; it must end on the released version.
  EXPECT_EQ(drives.States()[1].revision, release::kVersion);
  EXPECT_EQ(gProgramAllocations.load(), 0) << gProgramBytes.load() << " bytes";
  ASSERT_TRUE(record.pc.has_value());
  EXPECT_EQ(record.pc->far_alloc_peak, 0x40000u);  // the peak: the one 256 KB buffer
  // Every far block was freed before exit.
  EXPECT_EQ(record.memory_blocks_at_exit, 0u);
}

}  // namespace
}  // namespace kelvaro
