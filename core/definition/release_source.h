// Where a run's release comes from when it is not the record the program was
// built with: tests and the emulator describe another release before a run.
#pragma once

#include "core/definition/definition.h"
#include "core/definition/definition_row.h"

namespace kelvaro {

struct ReleaseSource {
  DefinitionFiller gFiller;   // fills the rows in place of the record's; nullptr: the record
  const ReleaseFile* gFiles;  // the image files the programs check, by name
  int gCount;                 // files in gFiles; 0: the files are not checked
};

// Set before a run and kept through it and the next: ResetCoreState leaves
// it, as what a test described must hold for every run it makes.
extern ReleaseSource gSource;

}  // namespace kelvaro
