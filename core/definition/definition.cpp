/*
 * Builds the update definition and copies one of its rows into the current drive's selected-row
 * fields. SetDefData zeroes the selected row and the table and sets the version to install. It
 * then either hands the filling to the filler registered through SetDefinitionFiller or copies the
 * built-in rows. SelectDefRow then copies one row's fields into gDrive for the checks to read.
 * ResetDefinition zeroes all of it, including the row count, the row number and the version.
 */
#include "core/definition/definition.h"

#include <cstring>

#include "core/definition/release_source.h"
#include "core/drive/drive_data.h"
#include "release/release_record.h"

namespace kelvaro {

constinit Release gRelease{};

namespace {

// Only the copied fields are cleared; gSelOemStr, the row number, is left to SelectDefRow and
// ResetDefinition.
void ClearSelectedRow() {
  std::memset(gDrive.gFwFile, 0, sizeof gDrive.gFwFile);
  std::memset(gDrive.gEnterKey, 0, sizeof gDrive.gEnterKey);
  std::memset(gDrive.gVender, 0, sizeof gDrive.gVender);
  std::memset(gDrive.gProductId, 0, sizeof gDrive.gProductId);
  std::memset(gDrive.gRevision, 0, sizeof gDrive.gRevision);
  std::memset(gDrive.gRefCpu, 0, sizeof gDrive.gRefCpu);
  gDrive.gUpgType = 0;
  gDrive.gFwSize = 0;
  gDrive.gModel = 0;
  gDrive.gCaution = 0;
}

void ClearRows() {
  std::memset(gRelease.gDefRow, 0, sizeof gRelease.gDefRow);
}

// Copies a text field up to its first zero byte, at most `src_width` bytes,
// and zeroes the rest of the destination field.
template <std::size_t DstWidth, std::size_t SrcWidth>
void CopyText(char (&dst)[DstWidth], const char (&src)[SrcWidth]) {
  static_assert(DstWidth >= SrcWidth);
  std::memset(dst, 0, DstWidth);
  // Example: a 4-byte revision "1.19" with no zero byte is copied whole; "AB", followed by a zero
  // byte, copies two bytes and leaves the other two zero.
  for (std::size_t i = 0; i < SrcWidth && src[i] != 0; ++i) dst[i] = src[i];
}

}  // namespace

void SetDefinitionFiller(DefinitionFiller fill) {
  gSource.gFiller = fill;
}

int SetDefData() {
  ClearSelectedRow();
  ClearRows();
  gRelease.gFwVer = release::kFirmwareVersion;
  // The filler's result is returned as the row count, and this path does not set gRelease.gRefNum,
  // so the filler must set it.
  if (gSource.gFiller != nullptr) return gSource.gFiller();

  std::memcpy(gRelease.gDefRow, release::kRows, sizeof release::kRows);
  gRelease.gRefNum = release::kRowCount;
  return gRelease.gRefNum;
}

// `row` indexes gDefRow directly, so it must lie in 0 to gRefNum-1. oem_str and rel_date stay in
// the row; ChkInq reads oem_str from gDefRow itself.
void SelectDefRow(int row) {
  gDrive.gSelOemStr = static_cast<std::uint8_t>(row);
  const DefinitionRow& r = gRelease.gDefRow[row];
  CopyText(gDrive.gFwFile, r.fw_file);
  CopyText(gDrive.gEnterKey, r.enter_key);
  CopyText(gDrive.gVender, r.vender);
  CopyText(gDrive.gProductId, r.product_id);
  CopyText(gDrive.gRevision, r.revision);
  CopyText(gDrive.gRefCpu, r.ref_cpu);
  gDrive.gUpgType = r.upg_type;
  gDrive.gFwSize = r.fw_size;
  gDrive.gModel = r.model;
  gDrive.gCaution = r.caution;
}

void ResetDefinition() {
  ClearSelectedRow();
  ClearRows();
  gRelease.gRefNum = 0;
  gDrive.gSelOemStr = 0;
  gRelease.gFwVer = 0;
}

}  // namespace kelvaro
