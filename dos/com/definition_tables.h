// The update definition's row table and its row count, for a definition
// handed to a test build of the DOS program as a file of their bytes: the
// writer (on the host) and the reader (in the program) walk the same list.
// A row has the same layout in both: char arrays and 32-bit integers.
#pragma once

#include <cstddef>

#include "core/definition/definition.h"

namespace kelvaro::dos::com {

template <typename Visit>
void ForEachDefinitionTable(Visit visit) {
  visit(static_cast<void*>(gRelease.gDefRow), sizeof gRelease.gDefRow);
  visit(static_cast<void*>(&gRelease.gRefNum), sizeof gRelease.gRefNum);
}

// The file the test build reads its definition from.
inline constexpr char kDefinitionFileName[] = "KELDEF.BIN";

}  // namespace kelvaro::dos::com
