// The update definition's row tables in one fixed order, for a definition
// handed to a test build of the DOS program as a file of their bytes: the
// writer (on the host) and the reader (in the program) walk the same list.
// Every table has the same size in both: char arrays and 32-bit integers.
#pragma once

#include <cstddef>

#include "core/definition/definition.h"

namespace kelvaro::dos::com {

template <typename Visit>
void ForEachDefinitionTable(Visit visit) {
  visit(static_cast<void*>(gFwFileA), sizeof gFwFileA);
  visit(static_cast<void*>(gOemStr), sizeof gOemStr);
  visit(static_cast<void*>(gVenderA), sizeof gVenderA);
  visit(static_cast<void*>(gProductIdA), sizeof gProductIdA);
  visit(static_cast<void*>(gEnterKeyA), sizeof gEnterKeyA);
  visit(static_cast<void*>(gRevisionA), sizeof gRevisionA);
  visit(static_cast<void*>(gRefCpuA), sizeof gRefCpuA);
  visit(static_cast<void*>(gUpgTypeA), sizeof gUpgTypeA);
  visit(static_cast<void*>(gFwSizeA), sizeof gFwSizeA);
  visit(static_cast<void*>(gModelA), sizeof gModelA);
  visit(static_cast<void*>(gCautionA), sizeof gCautionA);
  visit(static_cast<void*>(gRelDateA), sizeof gRelDateA);
  visit(static_cast<void*>(&gRefNum), sizeof gRefNum);
}

// The file the test build reads its definition from.
inline constexpr char kDefinitionFileName[] = "KELDEF.BIN";

}  // namespace kelvaro::dos::com
