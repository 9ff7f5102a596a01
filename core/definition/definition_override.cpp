/*
 * Lets a list of DefRow records stand in for the built-in definition. SetDefinitionOverride keeps
 * a pointer to the list and registers FillOverride as SetDefData's filler. The filler copies at
 * most kDefRows rows into gRelease and sets the row count.
 */
#include "core/definition/definition_override.h"

#include <cstring>

namespace kelvaro {
namespace {

const std::vector<DefRow>* gOverride = nullptr;

template <std::size_t Width>
void PutText(char (&dst)[Width], const std::string& text) {
  // Copies at most Width bytes and adds no terminator; the rest of the field keeps the zeros that
  // SetDefData's clearing left.
  std::memcpy(dst, text.data(), text.size() < Width ? text.size() : Width);
}

int FillOverride() {
  int n = 0;
  for (const DefRow& row : *gOverride) {
    if (n == kDefRows) break;
    PutText(gRelease.gDefRow[n].fw_file,
            row.file.substr(0, sizeof gRelease.gDefRow[n].fw_file - 1));
    PutText(gRelease.gDefRow[n].oem_str, row.oem);
    PutText(gRelease.gDefRow[n].vender, row.vendor);
    PutText(gRelease.gDefRow[n].product_id, row.product);
    PutText(gRelease.gDefRow[n].enter_key, row.enter_key);
    PutText(gRelease.gDefRow[n].revision, row.revision);
    PutText(gRelease.gDefRow[n].ref_cpu, row.ref_cpu);
    gRelease.gDefRow[n].upg_type = row.upg_type;
    gRelease.gDefRow[n].fw_size = row.fw_size;
    gRelease.gDefRow[n].model = row.model;
    gRelease.gDefRow[n].caution = row.caution;
    gRelease.gDefRow[n].rel_date = row.rel_date;
    ++n;
  }
  gRelease.gRefNum = n;
  return n;
}

}  // namespace

void SetDefinitionOverride(const std::vector<DefRow>* rows) {
  gOverride = rows;
  SetDefinitionFiller(rows != nullptr ? FillOverride : nullptr);
}

}  // namespace kelvaro
