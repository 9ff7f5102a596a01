// The DOS edition's transport at register level on the emulated PC: odd
// byte counts both ways, the per-block limit, the time-outs, the floating
// bus, and the tick timer.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/command/request.h"
#include "core/core_state.h"
#include "dos/atapi_transport.h"
#include "dos/tick_timer.h"
#include "tests/pc/pc_bench.h"
#include "tests/support/cmd_status_print.h"

namespace kelvaro {
namespace {

using dos::TaskFile;

// Every failure on the IDE ports ends the run.
constexpr CmdStatus kDriveRefused = StatusOf(CmdResult::kCheckCondition, true);
constexpr CmdStatus kTimedOut = StatusOf(CmdResult::kTimeout, true);
constexpr CmdStatus kNoDrive = StatusOf(CmdResult::kTransportFailure, true);

// Each test calls Start first. The destructor restores the timer handler only if a bench was
// built, and it clears the global PC pointer so no later test reaches a freed bench.
class DosTransportTest : public testing::Test {
 protected:
  // Order matters here. The core state and tick timer are reset before the new bench. gPc must
  // point at the bench before SetTmrHndr, because the handler is installed on that PC's vector 8.
  // timeout_ returns to 1000 ms for each test.
  void Start(const std::string& json) {
    ResetCoreState();
    dos::ResetTickTimer();
    bench_ = std::make_unique<emu::PcBench>(json);
    dos::gDos.gPc = &bench_->pc;
    dos::SetTmrHndr();
    timeout_ = 1000;
    dos::gCmdTimeout = timeout_;  // for the phases driven one by one
  }
  ~DosTransportTest() override {
    if (bench_) dos::RestoreTmrHndr();
    dos::gDos.gPc = nullptr;
  }

  // A request as the DOS edition hands it to its transport, for drive number
  // `drive`: with the time-out the test gives (timeout_).
  TagCmdIrp Request(int drive, std::vector<std::uint8_t> cdb, int dir, std::uint32_t length,
                    void* buffer) {
    // Starts zero-initialised, so fields not set below are 0. CdbLen is the number of CDB bytes
    // given.
    TagCmdIrp irp{};
    irp.TimeOut = timeout_;
    irp.DevId = drive;
    irp.XferDir = dir;
    irp.CdbLen = static_cast<int>(cdb.size());
    irp.XferLen = length;
    irp.pXferBuf = buffer;
    std::memcpy(irp.Cdb, cdb.data(), cdb.size());
    return irp;
  }

  // Virtual time of the bench's clock, in microseconds; it advances only as the emulated PC runs.
  std::uint64_t NowUs() const { return bench_->clock.now_us(); }

  std::unique_ptr<emu::PcBench> bench_;
  std::uint32_t timeout_ = 1000;
};

// TEST UNIT READY on a drive with no disc fails, which leaves sense data pending. REQUEST SENSE
// (0x03) then asks for 5 bytes, an odd count read as whole words.
TEST_F(DosTransportTest, OddByteCountInReadsWholeWordsAndKeepsFiveBytes) {
  Start(R"({"drives":[{"at":"ide0"}]})");
  TagCmdIrp tur = Request(0, {0x00, 0, 0, 0, 0, 0}, kXferNone, 0, nullptr);
  EXPECT_EQ(dos::DosExecCmdApi(&tur), kDriveRefused);  // no disc: the sense is waiting

  std::uint8_t sense[8];
  // The 0xEE fill shows which bytes were written: only the first five may change.
  std::memset(sense, 0xEE, sizeof sense);
  const TaskFile task{0, 0, 0, 0x12, 0, 0xA0};
  const std::uint8_t cdb[12] = {0x03, 0, 0, 0, 5, 0};
  EXPECT_EQ(dos::AtapiPioIn(task, cdb, sense, 5, dos::PortBase(0)), CmdResult::kGood);
  // 0x70 is fixed-format sense, and sense key 2 is not ready, which matches the empty drive.
  EXPECT_EQ(sense[0], 0x70);
  EXPECT_EQ(sense[2], 0x02);
  EXPECT_EQ(sense[5], 0xEE);  // five bytes stored, the word's pad dropped
  // Zero stray accesses means the data port was read exactly as many times as the drive offered
  // words.
  EXPECT_EQ(bench_->pc.stray_data_accesses(), 0u);
}

// WRITE BUFFER (0x3B) with 5 bytes. The drive records exactly those five, so the padded last word
// carried the fifth byte and nothing extra.
TEST_F(DosTransportTest, OddByteCountOutWritesALastWordWithHighByteZero) {
  Start(R"({"drives":[{"at":"ide0","mode":"kernel"}]})");
  std::uint8_t data[5] = {1, 2, 3, 4, 5};
  TagCmdIrp piece =
      Request(0, {0x3B, 0x07, 0xF0, 0, 0, 0, 0, 0, 5, 0}, kXferOut, sizeof data, data);
  EXPECT_EQ(dos::DosExecCmdApi(&piece), kCmdGood);
  ASSERT_FALSE(bench_->record.commands.empty());
  EXPECT_EQ(bench_->record.commands.back().data, (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(bench_->pc.stray_data_accesses(), 0u);
}

// The drive ignores the per-block limit, so the transport itself reads the 96-byte INQUIRY as
// three 32-byte blocks. The vendor, product and revision fields land at offsets 8 and 32.
TEST_F(DosTransportTest, BlockLargerThanTheLimitIsReadALimitAtATime) {
  Start(R"({"drives":[{"at":"ide0","ide_ignores_limit":true}]})");
  std::uint8_t inquiry[96] = {};
  const TaskFile task{0, 0, 0, 0x20, 0, 0xA0};  // 32 bytes a block
  const std::uint8_t cdb[12] = {0x12, 0, 0, 0, 0x60, 0};
  EXPECT_EQ(dos::AtapiPioIn(task, cdb, inquiry, sizeof inquiry, dos::PortBase(0)),
            CmdResult::kGood);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(inquiry + 8), 24), "QUORLEN DVD-RW  QRX-B10 ");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(inquiry + 32), 4), "1.10");
}

// With a time-out of 0, START STOP UNIT (0x1B) returns kTimedOut and the drive records no command.
TEST_F(DosTransportTest, TimeOutOfZeroDeliversNoPacket) {
  Start(R"({"drives":[{"at":"ide0","disc":"ready"}]})");
  timeout_ = 0;
  TagCmdIrp stop = Request(0, {0x1B, 0, 0, 0, 0, 0}, kXferNone, 0, nullptr);
  EXPECT_EQ(dos::DosExecCmdApi(&stop), kTimedOut);
  EXPECT_TRUE(bench_->record.commands.empty());
}

// The 50 ms time-out is asked, but the bounds below allow 103,000 to 113,300 µs of virtual time
// for the single recorded command.
TEST_F(DosTransportTest, CommandWithoutDataPollsOnceWithFiftyMilliseconds) {
  Start(R"({"drives":[{"at":"ide0","disc":"ready"}]})");
  timeout_ = 50;
  TagCmdIrp tur = Request(0, {0x00, 0, 0, 0, 0, 0}, kXferNone, 0, nullptr);
  const std::uint64_t start = NowUs();
  EXPECT_EQ(dos::DosExecCmdApi(&tur), kCmdGood);
  EXPECT_EQ(bench_->record.commands.size(), 1u);
  const std::uint64_t took = NowUs() - start;
  EXPECT_GE(took, 100 * 1030u);  // one poll of 100 ticks
  EXPECT_LT(took, 110 * 1030u);
}

// Positions 1 to 3 hold no drive. Each INQUIRY fails with kNoDrive in under 1000 µs instead of
// waiting out the 1000 ms time-out, and no drive records anything.
TEST_F(DosTransportTest, EmptyPositionFailsAtOnce) {
  Start(R"({"drives":[{"at":"ide0"}]})");
  std::uint8_t inquiry[96];
  for (int drive : {1, 2, 3}) {
    TagCmdIrp irp = Request(drive, {0x12, 0, 0, 0, 0x60, 0}, kXferIn, sizeof inquiry, inquiry);
    const std::uint64_t start = NowUs();
    EXPECT_EQ(dos::DosExecCmdApi(&irp), kNoDrive) << drive;
    EXPECT_LT(NowUs() - start, 1000u) << drive;  // well under the 1 s time-out
  }
  EXPECT_TRUE(bench_->record.commands.empty());
}

// The fault makes the drive never answer INQUIRY, so the call returns kTimedOut only after the
// fixture's full 1000 ms, that is 1,000,000 µs.
TEST_F(DosTransportTest, DataCommandThatRunsOutOfTimeIsAFailure) {
  Start(R"({"drives":[{"at":"ide0","faults":[{"cdb":"12","reply":"timeout"}]}]})");
  std::uint8_t inquiry[96];
  TagCmdIrp irp = Request(0, {0x12, 0, 0, 0, 0x60, 0}, kXferIn, sizeof inquiry, inquiry);
  const std::uint64_t start = NowUs();
  EXPECT_EQ(dos::DosExecCmdApi(&irp), kTimedOut);
  EXPECT_GE(NowUs() - start, 1000u * 1000u);
}

// Position 4 lies outside the table and gets its own status. Direction 3 is refused as kNoDrive,
// and 0x11 is accepted and reaches the drive as a data-in command.
TEST_F(DosTransportTest, RequestsOutsideTheFourPositionsOrDirectionsAreRefused) {
  Start(R"({"drives":[{"at":"ide0","disc":"ready"}]})");
  TagCmdIrp far = Request(4, {0x00, 0, 0, 0, 0, 0}, kXferNone, 0, nullptr);
  EXPECT_EQ(dos::DosExecCmdApi(&far), kNotInDriveTable);
  TagCmdIrp odd = Request(0, {0x00, 0, 0, 0, 0, 0}, 3, 0, nullptr);
  EXPECT_EQ(dos::DosExecCmdApi(&odd), kNoDrive);
  std::uint8_t inquiry[96];
  TagCmdIrp in = Request(0, {0x12, 0, 0, 0, 0x60, 0}, 0x11, sizeof inquiry, inquiry);
  EXPECT_EQ(dos::DosExecCmdApi(&in), kCmdGood);  // 11h is taken as data in
  EXPECT_EQ(bench_->record.commands.size(), 1u);
}

// With an empty scenario, only the timer is exercised. A 530 ms wait counts 530 fast ticks and
// passes 530 / 53 = 10 ticks on to the BIOS handler.
TEST_F(DosTransportTest, TimerRunsFastAndChainsTheBiosEveryFiftyThreeTicks) {
  Start(R"({})");
  EXPECT_EQ(bench_->pc.GetVector(8), &dos::TickHandler);
  const std::uint64_t bios_before = bench_->pc.bios_ticks();
  dos::DosWaitTime(530);
  EXPECT_EQ(dos::gTimer.time_count, 530u);
  EXPECT_EQ(bench_->pc.bios_ticks() - bios_before, 10u);
  // Restored by hand, then the bench is reset, so the fixture's destructor does not restore a
  // second time.
  dos::RestoreTmrHndr();
  EXPECT_EQ(bench_->pc.GetVector(8), dos::SavedBiosHandler());
  bench_->pc.Finish();
  ASSERT_TRUE(bench_->record.pc.has_value());
  EXPECT_EQ(bench_->record.pc->timer_divisor, 0u);
  EXPECT_TRUE(bench_->record.pc->int8_restored);
  bench_.reset();
}

}  // namespace
}  // namespace kelvaro
