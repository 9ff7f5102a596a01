#include "core/dvdrw/part_pieces.h"

#include "core/buffers.h"
#include "core/definition/definition.h"
#include "core/dvdrw/image_file.h"
#include "core/edition/edition_hooks.h"

namespace kelvaro {

int LoadPartHead(int part) {
  if (!gHooks->ImageInWorkBuffer()) return LoadBinToBuf(part);
  if (LoadBinToBufDos(part, 0, kPiece) != 0) return -1;
  // Only the file's length tells a short kernel part here: refused before a
  // piece goes out, as the whole-file load refuses it.
  if (part == 0 && gDrive.gFwSize < kKernelPartSize) return -1;
  return 0;
}

unsigned char* PartPiece(int part, long offset, long length) {
  if (!gHooks->ImageInWorkBuffer()) return gImage.pText + offset;
  return LoadBinToBufDos(part, offset, length) == 0 ? gImage.pText : nullptr;
}

}  // namespace kelvaro
