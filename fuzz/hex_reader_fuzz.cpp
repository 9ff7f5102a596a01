// The HEX reader on any bytes: the first byte picks the line limit (the
// firmware reader's 1023 or the patch and DOS readers' 255) and whether
// type 04 is refused, the next two the image size and where the bytes are
// cut into pieces. Fed whole or in two pieces, the reader must give the
// same result and image; it must never write outside the image (the
// sanitizer sees it) nor store more than it counts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/dvdrom/hex_reader.h"
#include "fuzz/fuzz_input.h"

using namespace kelvaro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const std::uint8_t mode = input.Byte();
  const std::size_t line_limit = (mode & 1) != 0 ? 255 : 1023;
  const bool refuse_linear = (mode & 2) != 0;
  const std::uint32_t image_size = input.Byte() * 256u + 1u;
  const std::uint32_t stop_after = (mode & 4) != 0 ? image_size : image_size / 2 + 1;
  std::size_t length = 0;
  const std::uint8_t* text = input.Rest(length);
  const std::size_t cut = length == 0 ? 0 : (mode >> 3) * 37u % (length + 1);

  std::vector<std::uint8_t> whole(image_size, 0xFF);
  HexTextReader one(line_limit, whole.data(), image_size, stop_after);
  if (refuse_linear) one.RefuseLinearAddress();
  one.Feed(text, length);
  const HexResult a = one.Finish();

  std::vector<std::uint8_t> pieces(image_size, 0xFF);
  HexTextReader two(line_limit, pieces.data(), image_size, stop_after);
  if (refuse_linear) two.RefuseLinearAddress();
  if (two.Feed(text, cut)) two.Feed(text + cut, length - cut);
  const HexResult b = two.Finish();

  if (a.status != b.status || a.line != b.line || a.data_total != b.data_total || whole != pieces) {
    std::abort();  // the cut changed what was read
  }
  if (a.status == HexStatus::kOk && a.line != 0) std::abort();
  if (a.status != HexStatus::kOk && a.line == 0) std::abort();
  return 0;
}
