// One command at a time on the two Win32 transports: time-outs, sense data,
// the deferred and polled completions, and the Intel driver's rule.
#include <gtest/gtest.h>

#include "core/access_layer.h"
#include "core/buffers.h"
#include "core/command/command_set.h"
#include "core/command/request.h"
#include "core/drive/drive_data.h"
#include "core/run/run_state.h"
#include "tests/support/cmd_status_print.h"
#include "tests/support/win32_world.h"
#include "win32/platform_flags.h"
#include "win32/records.h"
#include "win32/win32_state.h"

namespace kelvaro {
namespace {

using test::Win32World;
using win32::gWin32;
using win32::kSsAborted;

constexpr char kXpDrive[] = R"({"os":"winxp","drives":[{"at":"D:"}]})";

// What each transport makes of a failure: the pass-through ends no run;
// ASPI ends it on every failure but the time-out of a request it waited for
// through its event.
constexpr CmdStatus kPassThroughCheck = StatusOf(CmdResult::kCheckCondition, false);
constexpr CmdStatus kPassThroughTimeout = StatusOf(CmdResult::kTimeout, false);
constexpr CmdStatus kAspiCheck = StatusOf(CmdResult::kCheckCondition, true);
constexpr CmdStatus kAspiEventTimeout = StatusOf(CmdResult::kTimeout, false);
constexpr CmdStatus kAspiPolledTimeout = StatusOf(CmdResult::kTimeout, true);

TEST(PassThrough, TimeOutBecomesWholeSecondsWithSixtyForTheDefault) {
  Win32World w(kXpDrive);
  ASSERT_EQ(w.found, 1);
  for (const auto& [timeout, seconds] :
       {std::pair{0u, 60u}, std::pair{1500u, 1u}, std::pair{999u, 0u}, std::pair{10000u, 10u}}) {
    EXPECT_EQ(TestUnitReady(0, timeout), kPassThroughCheck);  // no disc: NOT READY
    EXPECT_EQ(w.LastCommand().transport, "spti");
    EXPECT_EQ(w.LastCommand().timeout_ms, seconds * 1000) << timeout;
  }
}

TEST(PassThrough, DriveNumberOutsideTheTableSendsNothing) {
  Win32World w(kXpDrive);
  const std::size_t before = w.Commands();
  EXPECT_EQ(TestUnitReady(1, 1000), kNotInDriveTable);
  EXPECT_EQ(TestUnitReady(-1, 1000), kNotInDriveTable);
  EXPECT_EQ(w.Commands(), before);
}

TEST(PassThrough, FailedCommandLeavesItsSenseUnmasked) {
  Win32World w(R"({"os":"winxp","drives":[{"at":"D:",
      "faults":[{"cdb":"00","reply":"check-condition","sense":"22/3A/01"}]}]})");
  EXPECT_EQ(TestUnitReady(0, 1000), kPassThroughCheck);
  EXPECT_EQ(GetErrInfo(), kCmdGood);
  EXPECT_EQ(gCmd.gSns[2], 0x22);
  EXPECT_EQ(gCmd.gErr, 0x223A01u);
}

TEST(PassThrough, CommandTheDriveNeverCompletesIsAFailure) {
  Win32World w(R"({"os":"winxp","drives":[{"at":"D:",
      "faults":[{"cdb":"3b07f0","reply":"timeout"}]}]})");
  std::uint8_t piece[0x8000] = {};
  const std::uint64_t start = w.Now();
  EXPECT_EQ(DownloadNormal(0, 0x8000, piece), kPassThroughTimeout);
  EXPECT_EQ(w.LastCommand().status, "timeout");
  EXPECT_EQ(w.Now() - start, 10000u);  // the 10 s the transfer allows
  EXPECT_EQ(GetErrInfo(), kCmdGood);
  EXPECT_EQ(gCmd.gErr, 0u);  // no stale sense is passed off as this command's
}

TEST(PassThrough, DriveWithoutScsiAddressIsTheIeee1394Drive) {
  Win32World w(R"({"os":"winxp","drives":[{"at":"E:","ieee1394":true}]})");
  ASSERT_EQ(w.found, 1);
  TestUnitReady(0, 1000);
  EXPECT_EQ(gWin32.gIEEE, 0);
  std::uint8_t param[256] = {};
  WriteBuffer(0, 5, 0xFF, 0, 256, param, 1000);
  EXPECT_EQ(w.LastCommand().timeout_ms, 60000u);
}

constexpr char kWin98Drive[] =
    R"({"os":"win98","aspi":{"adapters":["ESDI_506"]},"drives":[{"at":"ha0:t0"}]})";

TEST(Aspi, EventWaitTakesTheTimeOutOrNoLimit) {
  Win32World w(kWin98Drive);
  ASSERT_EQ(w.found, 1);
  EXPECT_EQ(w.LastCommand().transport, "aspi");
  EXPECT_FALSE(w.LastCommand().timeout_ms.has_value());  // enumeration waits without limit

  TestUnitReady(0, 10000);
  EXPECT_EQ(w.LastCommand().timeout_ms, 10000u);
  TestUnitReady(0, 0);
  EXPECT_FALSE(w.LastCommand().timeout_ms.has_value());
  gDrive.gOemId = 0x300;
  TestUnitReady(0, 10000);
  EXPECT_FALSE(w.LastCommand().timeout_ms.has_value());
}

TEST(Aspi, FailedCommandCarriesItsSense) {
  Win32World w(kWin98Drive);
  EXPECT_EQ(TestUnitReady(0, 1000), kAspiCheck);
  EXPECT_EQ(gCmd.gErr, 0x023A00u);  // no disc
}

// A request that runs out of time is aborted, comes back from the manager
// before its block is used again, and leaves no sense of an earlier command.
TEST(Aspi, WaitThatRunsOutEndsTheRequestBeforeTheBlockIsUsedAgain) {
  Win32World w(R"({"os":"win98","aspi":{"adapters":["ESDI_506"]},"drives":[{"at":"ha0:t0",
      "faults":[{"cdb":"00","reply":"timeout"}]}]})");
  gCmd.gSns[2] = 0x02;  // NOT READY, left by an earlier command
  const std::uint64_t start = w.Now();
  EXPECT_EQ(TestUnitReady(0, 3000), kAspiEventTimeout);
  EXPECT_EQ(w.Now() - start, 3010u);  // the limit, then one pause for the abort
  EXPECT_EQ(gCmd.gSns[2], 0);
  EXPECT_EQ(gWin32.gSrb->SRB_Status, kSsAborted);
  EXPECT_EQ(InqCmd(0, gDrive.gInq, 0), kCmdGood);
  EXPECT_EQ(w.windows->aspi_blocks_reused(), 0u);
}

TEST(Aspi, PolledWriteBufferThatRunsOutIsEndedToo) {
  Win32World w(R"({"os":"win98","aspi":{"adapters":["ESDI_506","NTMAPHLP"]},
      "definition":[{"vendor":"QUORLEN ","product":"DVD-ROM QRR-814 ","model":3}],
      "drives":[{"at":"ha1:t0","kind":"dvdrom","product":"DVD-ROM QRR-814",
                 "faults":[{"cdb":"3b0130","reply":"timeout"}]}]})");
  gCmd.gSns[2] = 0x06;
  EXPECT_EQ(EntExtMode(), kAspiPolledTimeout);
  EXPECT_EQ(gCmd.gSns[2], 0);
  EXPECT_EQ(gWin32.gSrb->SRB_Status, kSsAborted);
  EXPECT_EQ(EntExtMode(), kCmdGood);
  EXPECT_EQ(w.windows->aspi_blocks_reused(), 0u);
}

TEST(Aspi, IntelDriverTurnsNotReadyIntoSuccessExceptForTestUnitReady) {
  Win32World w(R"({"os":"win98","aspi":{"adapters":["intelata"]},"drives":[{"at":"ha0:t1",
      "faults":[{"cdb":"1b","count":0,"sense":"02/04/01"}]}]})");
  ASSERT_EQ(w.found, 1);
  EXPECT_EQ(gWin32.gIntel, 1);
  EXPECT_EQ(StartStopUnit(0, 0, 0, 0, 0, 1000), kCmdGood);
  EXPECT_EQ(gCmd.gErr, 0x020401u);
  EXPECT_EQ(TestUnitReady(0, 1000), kAspiCheck);  // 02/3A/00, but TEST UNIT READY
}

// A DVD-ROM drive on the IEEE 1394 adapter, whose re-flash takes 10.2 s.
constexpr char kDvdromOn1394[] = R"({"os":"win98",
    "aspi":{"adapters":["ESDI_506","NTMAPHLP"]},
    "definition":[{"vendor":"QUORLEN ","product":"DVD-ROM QRR-814 ","model":3}],
    "drives":[{"at":"ha1:t0","kind":"dvdrom","product":"DVD-ROM QRR-814","reflash_ms":10200}]})";

TEST(Aspi, PolledWriteBufferGivesUpAfterTheTwentyFirstPause) {
  Win32World w(kDvdromOn1394);
  ASSERT_EQ(w.found, 1);
  EXPECT_EQ(gWin32.gIEEE, 1);
  EntExtMode();
  const std::uint64_t start = w.Now();
  EXPECT_EQ(ExecUpdate(10000),
            kAspiPolledTimeout);  // the drive finished at 10.2 s, during the last pause
  EXPECT_EQ(w.Now() - start, 10500u);
  EXPECT_FALSE(w.LastCommand().timeout_ms.has_value());
}

TEST(Aspi, PolledCommandIgnoresNoWaitAndIsFoundEnded) {
  Win32World w(kDvdromOn1394);
  EntExtMode();
  gCmd.gNoWait = 1;
  EXPECT_EQ(ExecUpdate(0), kCmdGood);  // polled to the end without a limit
  EXPECT_GE(w.Now(), 10200u);
  EXPECT_EQ(ChkCmdEnd(), PostedState::kEnded);  // no event to wait on: the block says it is done
  EXPECT_EQ(gCmd.gNoWait, 0);
}

TEST(Aspi, PostedCommandIsFinishedByChkCmdEnd) {
  Win32World w(R"({"os":"win98","aspi":{"adapters":["ESDI_506"]},
      "definition":[{"vendor":"QUORLEN ","product":"DVD-ROM QRR-814 ","model":3}],
      "drives":[{"at":"ha0:t0","kind":"dvdrom","product":"DVD-ROM QRR-814"}]})");
  EntExtMode();
  gCmd.gNoWait = 1;
  const std::uint64_t start = w.Now();
  EXPECT_EQ(ExecUpdate(0), kCmdGood);
  EXPECT_EQ(w.Now(), start);  // returned at once
  EXPECT_FALSE(w.LastCommand().timeout_ms.has_value());
  EXPECT_EQ(ChkCmdEnd(), PostedState::kRunning);  // the drive re-flashes for 8 s
  EXPECT_EQ(gCmd.gNoWait, 0);
  Sleep(7000);
  EXPECT_EQ(ChkCmdEnd(), PostedState::kRunning);
  Sleep(1000);
  EXPECT_EQ(ChkCmdEnd(), PostedState::kEnded);
}

}  // namespace
}  // namespace kelvaro
