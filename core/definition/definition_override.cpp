#include "core/definition/definition_override.h"

#include <cstring>

namespace kelvaro {
namespace {

const std::vector<DefRow>* gOverride = nullptr;

template <std::size_t Width>
void PutText(char (&dst)[Width], const std::string& text) {
  std::memcpy(dst, text.data(), text.size() < Width ? text.size() : Width);
}

int FillOverride() {
  int n = 0;
  for (const DefRow& row : *gOverride) {
    if (n == kDefRows) break;
    PutText(gFwFileA[n], row.file.substr(0, sizeof gFwFileA[n] - 1));
    PutText(gOemStr[n], row.oem);
    PutText(gVenderA[n], row.vendor);
    PutText(gProductIdA[n], row.product);
    PutText(gEnterKeyA[n], row.enter_key);
    PutText(gRevisionA[n], row.revision);
    PutText(gRefCpuA[n], row.ref_cpu);
    gUpgTypeA[n] = row.upg_type;
    gFwSizeA[n] = row.fw_size;
    gModelA[n] = row.model;
    gCautionA[n] = row.caution;
    gRelDateA[n] = row.rel_date;
    ++n;
  }
  gRefNum = n;
  return n;
}

}  // namespace

void SetDefinitionOverride(const std::vector<DefRow>* rows) {
  gOverride = rows;
  SetDefinitionFiller(rows != nullptr ? FillOverride : nullptr);
}

}  // namespace kelvaro
