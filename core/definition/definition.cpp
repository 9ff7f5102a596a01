#include "core/definition/definition.h"

#include <cstring>

#include "release/release_record.h"

namespace kelvaro {

DefinitionRow gDefRow[kDefRows];

int gRefNum;
std::uint8_t gSelOemStr;
std::uint16_t gFwVer;

char gFwFile[128];
char gEnterKey[128];
char gVender[16];
char gProductId[16];
char gRevision[4];
char gRefCpu[16];
int gUpgType;
std::int32_t gFwSize;
int gModel;
int gCaution;

namespace {

void ClearSelectedRow() {
  std::memset(gFwFile, 0, sizeof gFwFile);
  std::memset(gEnterKey, 0, sizeof gEnterKey);
  std::memset(gVender, 0, sizeof gVender);
  std::memset(gProductId, 0, sizeof gProductId);
  std::memset(gRevision, 0, sizeof gRevision);
  std::memset(gRefCpu, 0, sizeof gRefCpu);
  gUpgType = 0;
  gFwSize = 0;
  gModel = 0;
  gCaution = 0;
}

void ClearRows() {
  std::memset(gDefRow, 0, sizeof gDefRow);
}

// Copies a text field up to its first zero byte, at most `src_width` bytes,
// and zeroes the rest of the destination field.
template <std::size_t DstWidth, std::size_t SrcWidth>
void CopyText(char (&dst)[DstWidth], const char (&src)[SrcWidth]) {
  static_assert(DstWidth >= SrcWidth);
  std::memset(dst, 0, DstWidth);
  for (std::size_t i = 0; i < SrcWidth && src[i] != 0; ++i) dst[i] = src[i];
}

DefinitionFiller gFiller = nullptr;

}  // namespace

void SetDefinitionFiller(DefinitionFiller fill) {
  gFiller = fill;
}

int SetDefData() {
  ClearSelectedRow();
  ClearRows();
  gFwVer = release::kFirmwareVersion;
  if (gFiller != nullptr) return gFiller();

  std::memcpy(gDefRow, release::kRows, sizeof release::kRows);
  gRefNum = release::kRowCount;
  return gRefNum;
}

void SelectDefRow(int row) {
  gSelOemStr = static_cast<std::uint8_t>(row);
  const DefinitionRow& r = gDefRow[row];
  CopyText(gFwFile, r.fw_file);
  CopyText(gEnterKey, r.enter_key);
  CopyText(gVender, r.vender);
  CopyText(gProductId, r.product_id);
  CopyText(gRevision, r.revision);
  CopyText(gRefCpu, r.ref_cpu);
  gUpgType = r.upg_type;
  gFwSize = r.fw_size;
  gModel = r.model;
  gCaution = r.caution;
}

void ResetDefinition() {
  ClearSelectedRow();
  ClearRows();
  gRefNum = 0;
  gSelOemStr = 0;
  gFwVer = 0;
}

}  // namespace kelvaro
