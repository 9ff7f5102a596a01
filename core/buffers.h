// The loaded image: the long-lived buffers, taken once by the access layer's
// start-up and released at the end of the run, and the values taken from the
// part file loaded into them.
#pragma once

#include <cstdint>

namespace kelvaro {

struct Image {
  unsigned char* pBuff;     // work buffer: inquiry data, ROM read-back, HEX parse
  unsigned char* pText;     // firmware image
  unsigned char* pParam;    // parameter block of the mode switches
  unsigned long gTextSize;  // bytes of pText
  unsigned long gBuffSize;  // bytes of pBuff

  // Taken from the loaded DVD-RW part file.
  char fNrmlVer[5];         // version text of the normal part (090h-094h)
  char fNrmlDate[8];        // date text of the normal part (130h-137h)
  std::uint32_t gFileDate;  // packed date 0x20YYMMDD of fNrmlDate
  std::uint16_t fHwRev;     // hardware revision number of the image

  // DVD-ROM: the patch window of the last LoadPatchToBuf is in pText.
  int gPatchLoaded;
};

// The run's buffers and what was loaded into them. The buffers outlive every
// call: the access layer's start-up takes them and its end gives them back,
// and the image read for one drive is sent by later steps.
extern Image gImage;

void ResetBuffers();

}  // namespace kelvaro
