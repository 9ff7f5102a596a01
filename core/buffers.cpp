/*
 * Defines the run's single Image and clears its buffer pointers and sizes.
 */
#include "core/buffers.h"

namespace kelvaro {

constinit Image gImage{};

void ResetBuffers() {
  gImage.pBuff = nullptr;
  gImage.pText = nullptr;
  gImage.pParam = nullptr;
  gImage.gTextSize = 0;
  gImage.gBuffSize = 0;
}

}  // namespace kelvaro
