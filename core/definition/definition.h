// The update definition: the built-in description of the firmware release this
// program installs (made by the build from its release record), one row per
// kind of drive, and the fields of the row that was selected for the drive
// now being updated.
//
// Text fields are fixed-width byte arrays, not necessarily zero-terminated when
// every byte is used; they are compared and copied with explicit lengths.
#pragma once

#include <cstdint>

#include "core/definition/definition_row.h"
#include "core/drive/drive_data.h"

namespace kelvaro {

inline constexpr int kDefRows = 8;  // rows of the definition table

// The release this program installs: its rows, one kind of drive a row, and
// the version it installs. Made once at the start of a run (SetDefData) and
// read by every check of every drive after it.
struct Release {
  DefinitionRow gDefRow[kDefRows];
  int gRefNum;           // rows in use
  std::uint16_t gFwVer;  // version to install, 0x119 for 1.19
};

// The run's release: it outlives every call, as the whole run reads it.
extern Release gRelease;

// Clears the definition and fills the built-in rows, the release record's.
// Returns the row count.
int SetDefData();

// Makes row `row` the current drive's row: gDrive.gSelOemStr = row and every row
// field copied into its selected-row field. Texts are copied up to their first
// zero byte (at most the row's width) and the rest of the field is zeroed.
void SelectDefRow(int row);

// Fills the rows in place of the built-in one and returns the row count;
// used by runs that describe another release (tests, the emulator).
using DefinitionFiller = int (*)();

// Makes SetDefData clear the definition and call `fill` instead of filling the
// built-in row; nullptr goes back to the built-in row.
void SetDefinitionFiller(DefinitionFiller fill);

// Puts the whole definition back to its program-start state (all zero).
void ResetDefinition();

}  // namespace kelvaro
