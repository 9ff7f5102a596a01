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
  return std::string(field, N);
}

// The built-in rows are the release record's, made into the table by the
// build; nothing else is filled.
TEST(SetDefData, FillsTheReleaseRecordsRowsAndNothingElse) {
  ResetCoreState();
  EXPECT_EQ(SetDefData(), release::kRowCount);
  EXPECT_EQ(gRefNum, release::kRowCount);
  EXPECT_EQ(gFwVer, release::kFirmwareVersion);
  EXPECT_EQ(std::memcmp(gDefRow, release::kRows, sizeof release::kRows), 0);
  EXPECT_STREQ(gDefRow[0].fw_file, release::kFile);
  EXPECT_EQ(Field(gDefRow[0].product_id), release::kProduct);

  const DefinitionRow empty{};
  for (int row = release::kRowCount; row < kDefRows; ++row) {
    EXPECT_EQ(std::memcmp(&gDefRow[row], &empty, sizeof empty), 0) << row;
  }
}

TEST(SetDefData, ClearsWhatAnEarlierSelectionLeft) {
  ResetCoreState();
  SetDefData();
  SelectDefRow(0);
  gModel = 77;
  SetDefData();
  EXPECT_TRUE(AllZero(gFwFile) && AllZero(gVender) && AllZero(gProductId));
  EXPECT_EQ(gModel, 0);
  EXPECT_EQ(gFwSize, 0);
}

TEST(SelectDefRow, TakesTheBuiltInRowsFields) {
  ResetCoreState();
  SetDefData();
  SelectDefRow(0);
  const DefinitionRow& row = release::kRows[0];
  EXPECT_EQ(gSelOemStr, 0);
  EXPECT_STREQ(gFwFile, release::kFile);
  EXPECT_EQ(std::memcmp(gVender, row.vender, sizeof row.vender), 0);
  EXPECT_EQ(Field(gProductId), release::kProduct);
  EXPECT_EQ(gModel, row.model);
  EXPECT_EQ(gFwSize, row.fw_size);
  EXPECT_EQ(gUpgType, row.upg_type);
  EXPECT_EQ(gCaution, row.caution);
}

TEST(SelectDefRow, CopiesTextsUpToTheirFirstZeroByteAndZeroesTheRest) {
  ResetCoreState();
  std::vector<DefRow> rows(2);
  rows[1].file = "G6FIRM.HEX";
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
  SetDefinitionOverride(nullptr);

  // Leave something behind that the selection must clear.
  std::memset(gEnterKey, 'z', sizeof gEnterKey);
  std::memset(gVender, 'z', sizeof gVender);
  SelectDefRow(1);
  EXPECT_EQ(gSelOemStr, 1);
  EXPECT_STREQ(gFwFile, "G6FIRM.HEX");
  EXPECT_EQ(Field(gVender), std::string("VENDOR8X") + std::string(8, '\0'));
  EXPECT_EQ(Field(gProductId), "DVD-ROM QRR-716 ");
  EXPECT_EQ(Field(gEnterKey), std::string("AB") + std::string(126, '\0'));
  EXPECT_EQ(Field(gRevision), "1.07");
  EXPECT_EQ(Field(gRefCpu), std::string("CPU-TYPE") + std::string(8, '\0'));
  EXPECT_EQ(gModel, 3);
  EXPECT_EQ(gFwSize, 0x20000);
  EXPECT_EQ(gCaution, 1);
}

}  // namespace
}  // namespace kelvaro
