#include "emu/report/text_decoding.h"

#include "linux/cp932_utf8.h"

namespace kelvaro::emu {

std::string DecodeConsoleText(const std::string& bytes, unsigned codepage) {
  if (codepage == kUtf8CodePage) return bytes;  // the Linux edition writes UTF-8 itself
  return codepage == 932 ? Cp932ToUtf8(bytes) : DecodeLatin1(bytes);
}

}  // namespace kelvaro::emu
