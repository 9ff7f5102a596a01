// Definition rows given as data, in place of the built-in row: what tests,
// kelvaro-emu and the Wine tools use to run releases the program does not
// carry. Kept apart from the definition itself so that the DOS program, which
// has no string or vector, never links it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/definition/definition.h"

namespace kelvaro {

// One row as a test or the emulator describes it, to replace the built-in
// row. Texts longer than their field are cut to the field's width.
struct DefRow {
  std::string file;
  std::string oem;
  std::string vendor;
  std::string product;
  std::string enter_key;
  std::string revision;
  std::string ref_cpu;
  int upg_type = 0;
  std::int32_t fw_size = 0;
  int model = 0;
  int caution = 0;
  std::uint32_t rel_date = 0;
};

// Makes SetDefData fill `rows` (at most kDefRows) instead of the built-in
// row; nullptr goes back to the built-in row. The rows must outlive the run.
void SetDefinitionOverride(const std::vector<DefRow>* rows);

}  // namespace kelvaro
