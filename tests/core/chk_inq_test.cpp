// Which drives are targets: the definition rows against the inquiry data and
// the drive information block.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/core_state.h"
#include "core/definition/definition.h"
#include "core/definition/definition_override.h"
#include "core/drive/chk_inq.h"
#include "core/drive/drive_data.h"

namespace kelvaro {
namespace {

// Each test starts from a reset core state. The destructor removes the override so later tests see
// the built-in rows again.
class ChkInqTest : public testing::Test {
 protected:
  ChkInqTest() { ResetCoreState(); }
  ~ChkInqTest() override { SetDefinitionOverride(nullptr); }

  // rows_ must outlive the override, which only points at it, so it is kept as a member.
  // SetDefData reloads the table from those rows.
  void UseRows(std::vector<DefRow> rows) {
    rows_ = std::move(rows);
    SetDefinitionOverride(&rows_);
    SetDefData();
  }
  // Inquiry data of a drive, and its information block's OEM marks.
  void Drive(const char* vendor_product, const char* revision, const char* kernel_mark,
             const char* normal_mark) {
    std::memset(inq_, 0, sizeof inq_);
    std::memcpy(inq_ + 8, vendor_product, 24);
    std::memcpy(inq_ + 32, revision, 4);
    std::memset(gDrive.gRwInfo, 0, sizeof gDrive.gRwInfo);
    std::memcpy(gDrive.gRwInfo + 24, kernel_mark, std::strlen(kernel_mark));
    std::memcpy(gDrive.gRwInfo + 32, normal_mark, std::strlen(normal_mark));
  }

  std::vector<DefRow> rows_;
  std::uint8_t inq_[96];
};

DefRow Row(const char* vendor, const char* product, int model, const char* oem) {
  DefRow row;
  row.vendor = vendor;
  row.product = product;
  row.model = model;
  row.oem = oem;
  return row;
}

TEST_F(ChkInqTest, BuiltInRowTakesTheQrxB10WithTheGeneralMark) {
  SetDefData();
  Drive("QUORLEN DVD-RW  QRX-B10 ", "1.10", "GENERAL ", "GENERAL ");
  // 0 means the drive is a target and -1 that it is not. The revision "1.10" is read as 0x0110.
  EXPECT_EQ(ChkInq(inq_), 0);
  EXPECT_EQ(gDrive.gCurVer, 0x0110);
  EXPECT_EQ(gDrive.gKernel, 0);

  Drive("QUORLEN DVD-RW  QRX-B10 ", "1.10", "GENERAL ", "OEMCORP ");
  EXPECT_EQ(ChkInq(inq_), -1);
  Drive("OTHERCO DVD-RW  QRX-B10 ", "1.10", "GENERAL ", "GENERAL ");
  EXPECT_EQ(ChkInq(inq_), -1);
}

TEST_F(ChkInqTest, DriveInItsKernelIsTakenByItsKernelMark) {
  SetDefData();
  // The revision "0005", with only the kernel mark set, is taken as a drive in its kernel: gKernel
  // becomes 1.
  Drive("QUORLEN DVD-RW  QRX-B10 ", "0005", "GENERAL ", "        ");
  EXPECT_EQ(ChkInq(inq_), 0);
  EXPECT_EQ(gDrive.gKernel, 1);
  EXPECT_EQ(gDrive.gCurVer, 0x0005);

  // Cleared by hand so the next check shows that a rejected kernel mark leaves gKernel at 0.
  gDrive.gKernel = 0;
  Drive("QUORLEN DVD-RW  QRX-B10 ", "0005", "OEMCORP ", "        ");
  EXPECT_EQ(ChkInq(inq_), -1);
  EXPECT_EQ(gDrive.gKernel, 0);
}

TEST_F(ChkInqTest, FailedInformationReadLeavesOnlyRowsOutsideTheDvdrwFamily) {
  UseRows({Row("QUORLEN ", "DVD-RW  QRX-A50 ", 0x1005, "GENERAL "),
           Row("QUORLEN ", "DVD-RW  QRX-A50 ", 0x0003, "")});
  Drive("QUORLEN DVD-RW  QRX-A50 ", "1.33", "", "");
  // With the information block all zero, neither mark can match, and ChkInq is expected to return
  // 1 for these rows.
  std::memset(gDrive.gRwInfo, 0, sizeof gDrive.gRwInfo);
  EXPECT_EQ(ChkInq(inq_), 1);
}

TEST_F(ChkInqTest, QrxB10ModelsAreCandidatesForEveryRow) {
  UseRows({Row("OTHERCO ", "SOMETHING ELSE  ", 0x0003, "")});
  // "QRX-B10D" and "QRX-B10 " are accepted even though the only row names another vendor. "QRX-B11
  // " is not accepted.
  Drive("QUORLEN DVD-RW  QRX-B10D", "1.06", "", "");
  EXPECT_EQ(ChkInq(inq_), 0);
  Drive("QUORLEN DVD-RW  QRX-B10 ", "1.06", "", "");
  EXPECT_EQ(ChkInq(inq_), 0);
  Drive("QUORLEN DVD-RW  QRX-B11 ", "1.06", "", "");
  EXPECT_EQ(ChkInq(inq_), -1);
}

TEST_F(ChkInqTest, RevisionWithLeadingAReadsLikeTheDigits) {
  SetDefData();
  // A leading 'A' is skipped: "A106" gives 0x0106, the same as "1.06".
  Drive("QUORLEN DVD-RW  QRX-B10 ", "A106", "GENERAL ", "GENERAL ");
  ChkInq(inq_);
  EXPECT_EQ(gDrive.gCurVer, 0x0106);
}

}  // namespace
}  // namespace kelvaro
