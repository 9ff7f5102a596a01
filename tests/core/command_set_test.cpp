// The command set: every byte of each CDB, the direction, length and
// time-out of each request, and the edition's rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/buffers.h"
#include "core/command/command_set.h"
#include "core/command/request.h"
#include "core/command/step_timeouts.h"
#include "core/drive/drive_data.h"
#include "core/run/run_state.h"
#include "dos/dos_hooks.h"
#include "tests/support/cmd_status_print.h"
#include "tests/support/fake_access_layer.h"
#include "win32/platform_flags.h"

namespace kelvaro {
namespace {

using test::FakeAccessLayer;
using win32::gWin32;

// Renders only the first CdbLen bytes, two lowercase hex digits each.
std::string Cdb(const TagCmdIrp& irp) {
  std::string hex;
  char byte[3];
  for (int i = 0; i < irp.CdbLen; ++i) {
    std::snprintf(byte, sizeof byte, "%02x", irp.Cdb[i]);
    hex += byte;
  }
  return hex;
}

struct Expected {
  const char* cdb;
  int dir;
  std::uint32_t length;
  std::uint32_t timeout;
};

void ExpectRequest(const TagCmdIrp& irp, const Expected& e) {
  EXPECT_EQ(Cdb(irp), e.cdb);
  EXPECT_EQ(irp.XferDir, e.dir) << e.cdb;
  EXPECT_EQ(irp.XferLen, e.length) << e.cdb;
  EXPECT_EQ(irp.TimeOut, e.timeout) << e.cdb;
  // Every byte from CdbLen through 15 must be zero, so a wrapper cannot leave stray bytes in the
  // unused tail.
  for (int i = irp.CdbLen; i < 16; ++i) EXPECT_EQ(irp.Cdb[i], 0) << e.cdb << " byte " << i;
}

// The time-out the wrappers are given.
constexpr std::uint32_t kTimeout = 1234;

class CommandSetTest : public testing::Test {
 protected:
  // gIEEE -1 matches no device id, so no drive counts as the 1394 drive unless a test sets it.
  CommandSetTest() {
    gImage.pBuff = buffer_;
    gRun.gDevId = 0;
    gWin32.gIEEE = -1;
  }
  // Clears the pointer so no later test reaches this fixture's destroyed buffer.
  ~CommandSetTest() override { gImage.pBuff = nullptr; }
  const TagCmdIrp& Last() { return fake_.requests.back(); }

  FakeAccessLayer fake_;
  std::uint8_t buffer_[0x10000] = {};
};

TEST_F(CommandSetTest, WrappersPackTheirCdbs) {
  std::uint8_t data[0x8000] = {};
  TestUnitReady(0, kTimeout);
  ExpectRequest(Last(), {"000000000000", kXferNone, 0, 1234});
  StartStopUnit(0, 0, 0, 1, 0, kTimeout);  // eject
  ExpectRequest(Last(), {"1b0000000200", kXferNone, 0, 1234});
  StartStopUnit(0, 3, 0, 0, 1, kTimeout);  // the immed value goes into byte 1 unchanged
  ExpectRequest(Last(), {"1b0300000100", kXferNone, 0, 1234});
  // Byte 4 packs the last three arguments: 2, 1 and 1 give 0x20 + 0x02 + 0x01 = 0x23.
  StartStopUnit(0, 0, 2, 1, 1, kTimeout);
  ExpectRequest(Last(), {"1b0000002300", kXferNone, 0, 1234});
  ReadBuffer(0, 2, 0xF1, 0, 0x30, data, kTimeout);
  ExpectRequest(Last(), {"3c02f100000000003000", kXferIn, 0x30, 1234});
  WriteBuffer(0, 4, 0xFF, 0, 256, data, kTimeout);
  ExpectRequest(Last(), {"3b04ff00000000010000", kXferOut, 256, 1234});
  // Offset 0x1018000 keeps its low 24 bits, 0x018000. Length 0x18000 appears as 0x008000 in bytes
  // 6 to 8, while XferLen stays 0x18000.
  WriteBuffer(0, 7, 0xF0, 0x1000000 + 0x18000, 0x18000, data,
              kTimeout);  // offset and length wrap
  ExpectRequest(Last(), {"3b07f001800000800000", kXferOut, 0x18000, 1234});
  ReportKey(0, 0, 8, 1, 8, data, kTimeout);
  ExpectRequest(Last(), {"a40000000000000000084800", kXferIn, 8, 1234});
  EXPECT_EQ(Last().pXferBuf, data);
}

// These steps carry fixed time-outs (1000, 5000, 10000 and 0 for the disc stop) whatever the
// caller passes. ExecUpdate and HexXfer take the value they are given.
TEST_F(CommandSetTest, NamedStepsSetTheirTimeouts) {
  std::uint8_t data[0x8000] = {};
  EntExtMode();
  ExpectRequest(Last(), {"3b013000000000000000", kXferNone, 0, 1000});
  ExecUpdate(30000);
  ExpectRequest(Last(), {"3b014200000000000000", kXferNone, 0, 30000});
  HexXfer(0x1F000, 0x8000, data, 30000);
  ExpectRequest(Last(), {"3b01ff01f00000800000", kXferOut, 0x8000, 30000});
  RomXfer(0x1C000, 64, data);
  ExpectRequest(Last(), {"3c018001c00000004000", kXferIn, 64, 5000});
  DownloadKernel(0x18000, 0x8000, data);
  ExpectRequest(Last(), {"3b07fe01800000800000", kXferOut, 0x8000, 10000});
  DownloadNormal(0x1F8000, 0x8000, data);
  ExpectRequest(Last(), {"3b07f01f800000800000", kXferOut, 0x8000, 10000});
  DiscStop();
  ExpectRequest(Last(), {"1b0000000000", kXferNone, 0, 0});
  // GetDrvRgn is given the disc stop's time-out of 0 and reads straight into gDrive.gRgn.
  GetDrvRgn(TimeoutFor(Step::kDiscStop));  // the region is read after the disc stop
  ExpectRequest(Last(), {"a40000000000000000080800", kXferIn, 8, 0});
  EXPECT_EQ(Last().pXferBuf, gDrive.gRgn);
}

TEST_F(CommandSetTest, InquiryTimeoutFollowsTheIeee1394Drive) {
  std::uint8_t inq[96];
  // With no 1394 drive, a time-out of 0 becomes 5000. Once the current drive is the 1394 drive,
  // 1000 is used, even when 1234 is given.
  InqCmd(0, inq, 0);
  ExpectRequest(Last(), {"120000006000", kXferIn, 96, 5000});
  gWin32.gIEEE = 0;
  InqCmd(0, inq, kTimeout);
  ExpectRequest(Last(), {"120000006000", kXferIn, 96, 1000});
}

TEST_F(CommandSetTest, ReflashOfTheIeee1394DriveOnPassThroughGetsTheDefaultTimeout) {
  std::uint8_t param[256] = {};
  gWin32.gIf = 0;
  gWin32.gIEEE = 0;  // the current drive is the 1394 drive
  // Mode 5 on interface 0 for the 1394 drive gets time-out 0, the transport's default. Mode 4, or
  // interface 1, keeps the 1234 it was given.
  WriteBuffer(0, 5, 0xFF, 0, 256, param, kTimeout);
  EXPECT_EQ(Last().TimeOut, 0u);
  WriteBuffer(0, 4, 0xFF, 0, 256, param, kTimeout);
  EXPECT_EQ(Last().TimeOut, 1234u);
  gWin32.gIf = 1;  // not on ASPI
  WriteBuffer(0, 5, 0xFF, 0, 256, param, kTimeout);
  EXPECT_EQ(Last().TimeOut, 1234u);
}

TEST_F(CommandSetTest, RequestSenseOnWindowsSendsNothing) {
  std::uint8_t sense[18];
  std::memset(sense, 0xAA, sizeof sense);
  // Reports good without queuing any request, and the 0xAA fill shows the buffer was never
  // written.
  EXPECT_TRUE(Good(RequestSense(0, sense, kTimeout)));
  EXPECT_TRUE(fake_.requests.empty());
  EXPECT_EQ(sense[0], 0xAA);
}

TEST_F(CommandSetTest, DosEditionRules) {
  gHooks = &dos::DosHooks();
  std::uint8_t buf[96];
  RequestSense(0, buf, kTimeout);
  // Under DOS, RequestSense sends a real 18-byte request. InqCmd keeps the time-out it is given,
  // even 0.
  ExpectRequest(Last(), {"030000001200", kXferIn, 18, 1234});
  InqCmd(0, buf, 0);
  EXPECT_EQ(Last().TimeOut, 0u);
  InqCmd(0, buf, kTimeout);
  EXPECT_EQ(Last().TimeOut, 1234u);
  RdSigDos(0, buf, 0);
  // RdSigDos sends the same CDB as the ReadBuffer above and reads 48 bytes with time-out 0.
  ExpectRequest(Last(), {"3c02f100000000003000", kXferIn, 48, 0});
}

// The region read brings the drive's RPC state into gDrive.gRgn, where the
// update judges the scheme; a failed command keeps its own status.
TEST_F(CommandSetTest, RegionReadFillsTheRpcStateAndKeepsItsStatus) {
  fake_.on_exec = [](TagCmdIrp& irp) {
    // Writes into the transfer buffer, so gDrive.gRgn[6] changing shows the command reads straight
    // into it.
    static_cast<std::uint8_t*>(irp.pXferBuf)[6] = 2;
    return kCmdGood;
  };
  EXPECT_TRUE(Good(GetDrvRgn(0)));
  EXPECT_EQ(gDrive.gRgn[6], 2);
  fake_.on_exec = [](TagCmdIrp&) { return StatusOf(CmdResult::kCheckCondition, false); };
  // A check condition comes back as the command's own status and does not end the run.
  const CmdStatus failed = GetDrvRgn(0);
  EXPECT_EQ(ResultOf(failed), CmdResult::kCheckCondition);
  EXPECT_FALSE(EndsRun(failed));
}

}  // namespace
}  // namespace kelvaro
