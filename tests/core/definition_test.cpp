// The update definition: the built-in row and the selection of a row.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/core_state.h"
#include "core/definition/definition.h"
#include "core/definition/definition_override.h"
#include "release/release_facts.h"
#include "release/release_record.h"

namespace kelvaro {
namespace {

template <std::size_t N>
bool AllZero(const char (&field)[N]) {
  for (char c : field) {
    if (c != 0) return false;
  }
  return true;
}

template <std::size_t N>
std::string Field(const char (&field)[N]) {
  // Takes all N bytes, zeros included, so comparisons see the padding as well as the text.
  return std::string(field, N);
}

// The built-in rows are the release record's, made into the table by the
// build; nothing else is filled.
TEST(SetDefData, FillsTheReleaseRecordsRowsAndNothingElse) {
  ResetCoreState();
  // SetDefData returns the number of rows it filled, and gRefNum holds the same count.
  EXPECT_EQ(SetDefData(), release::kRowCount);
  EXPECT_EQ(gRelease.gRefNum, release::kRowCount);
  EXPECT_EQ(gRelease.gFwVer, release::kFirmwareVersion);
  EXPECT_EQ(std::memcmp(gRelease.gDefRow, release::kRows, sizeof release::kRows), 0);
  EXPECT_STREQ(gRelease.gDefRow[0].fw_file, release::kFile);
  EXPECT_EQ(Field(gRelease.gDefRow[0].product_id), release::kProduct);

  // Each row past the record's count must be byte-for-byte equal to a value-initialised row.
  const DefinitionRow empty{};
  for (int row = release::kRowCount; row < kDefRows; ++row) {
    EXPECT_EQ(std::memcmp(&gRelease.gDefRow[row], &empty, sizeof empty), 0) << row;
  }
}

TEST(SetDefData, ClearsWhatAnEarlierSelectionLeft) {
  ResetCoreState();
  SetDefData();
  SelectDefRow(0);
  // Both the selected row's fields and this stray model number must be cleared by the next
  // SetDefData.
  gDrive.gModel = 77;
  SetDefData();
  EXPECT_TRUE(AllZero(gDrive.gFwFile) && AllZero(gDrive.gVender) && AllZero(gDrive.gProductId));
  EXPECT_EQ(gDrive.gModel, 0);
  EXPECT_EQ(gDrive.gFwSize, 0);
}

TEST(SelectDefRow, TakesTheBuiltInRowsFields) {
  ResetCoreState();
  SetDefData();
  SelectDefRow(0);
  const DefinitionRow& row = release::kRows[0];
  // Row 0 is selected, so gSelOemStr holds index 0.
  EXPECT_EQ(gDrive.gSelOemStr, 0);
  EXPECT_STREQ(gDrive.gFwFile, release::kFile);
  EXPECT_EQ(std::memcmp(gDrive.gVender, row.vender, sizeof row.vender), 0);
  EXPECT_EQ(Field(gDrive.gProductId), release::kProduct);
  EXPECT_EQ(gDrive.gModel, row.model);
  EXPECT_EQ(gDrive.gFwSize, row.fw_size);
  EXPECT_EQ(gDrive.gUpgType, row.upg_type);
  EXPECT_EQ(gDrive.gCaution, row.caution);
}

TEST(SelectDefRow, CopiesTextsUpToTheirFirstZeroByteAndZeroesTheRest) {
  ResetCoreState();
  std::vector<DefRow> rows(2);
  rows[1].file = "G6FIRM.HEX";
  // All eight characters fill gVender's first 8 bytes, and the remaining 8 bytes of the 16-byte
  // field stay zero.
  rows[1].vendor = "VENDOR8X";  // all 8 characters used, no terminator in the row
  rows[1].product = "DVD-ROM QRR-716 ";
  rows[1].enter_key = std::string("AB\0CD", 5);
  rows[1].revision = "1.07";
  rows[1].ref_cpu = "CPU-TYPE";
  rows[1].model = 3;
  rows[1].fw_size = 0x20000;
  rows[1].caution = 1;
  SetDefinitionOverride(&rows);
  EXPECT_EQ(SetDefData(), 2);
  // SelectDefRow below still finds both rows after the override is removed, since SetDefData has
  // already loaded them.
  SetDefinitionOverride(nullptr);

  // Leave something behind that the selection must clear.
  std::memset(gDrive.gEnterKey, 'z', sizeof gDrive.gEnterKey);
  std::memset(gDrive.gVender, 'z', sizeof gDrive.gVender);
  SelectDefRow(1);
  EXPECT_EQ(gDrive.gSelOemStr, 1);
  EXPECT_STREQ(gDrive.gFwFile, "G6FIRM.HEX");
  EXPECT_EQ(Field(gDrive.gVender), std::string("VENDOR8X") + std::string(8, '\0'));
  EXPECT_EQ(Field(gDrive.gProductId), "DVD-ROM QRR-716 ");
  // The text stops at its first zero byte: "AB", then 126 zeros fill the 128-byte field, so "CD"
  // never appears.
  EXPECT_EQ(Field(gDrive.gEnterKey), std::string("AB") + std::string(126, '\0'));
  EXPECT_EQ(Field(gDrive.gRevision), "1.07");
  EXPECT_EQ(Field(gDrive.gRefCpu), std::string("CPU-TYPE") + std::string(8, '\0'));
  EXPECT_EQ(gDrive.gModel, 3);
  EXPECT_EQ(gDrive.gFwSize, 0x20000);
  EXPECT_EQ(gDrive.gCaution, 1);
}

}  // namespace
}  // namespace kelvaro
