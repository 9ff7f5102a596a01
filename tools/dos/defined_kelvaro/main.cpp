// KELDEF.COM: KELVARO.COM with the update definition read from KELDEF.BIN in
// the current directory instead of the built-in one, for test runs of
// releases the program does not carry (a DVD-ROM row, other models).
#include "dos/com/definition_tables.h"
#include "dos/com/run_on_this_pc.h"
#include "dos/pc_hardware.h"

namespace {

int ReadDefinitionFile() {
  using kelvaro::dos::gDos;
  const int file = gDos.gPc->FileOpen(kelvaro::dos::com::kDefinitionFileName, false);
  if (file < 0) return 0;
  kelvaro::dos::com::ForEachDefinitionTable([file](void* table, std::size_t size) {
    gDos.gPc->FileRead(file, table, static_cast<long>(size));
  });
  gDos.gPc->FileClose(file);
  return kelvaro::gRelease.gRefNum;
}

}  // namespace

extern "C" int KelvaroComMain() {
  kelvaro::SetDefinitionFiller(ReadDefinitionFile);
  return kelvaro::dos::com::RunOnThisPc();
}
