// The bytes of one global memory block of the emulated Windows, zero-filled
// as GMEM_ZEROINIT promises (the emulated GlobalAlloc zero-fills every
// block). The Win32 edition takes blocks of several MiB at start-up; making
// them afresh (and having the host fault their pages in) costs more than the
// rest of a short run, so a block that goes away waits in this thread's small
// pool to be handed out again, filled with zeros once more, to the next
// GlobalAlloc of the same size. The program cannot tell: it gets the same
// bytes it would get from a new block. Under AddressSanitizer a waiting block
// is poisoned, so a use of memory the program has freed is still reported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelvaro::emu {

class GlobalBlock {
 public:
  explicit GlobalBlock(std::size_t bytes);
  ~GlobalBlock();
  GlobalBlock(GlobalBlock&& other) noexcept;
  GlobalBlock& operator=(GlobalBlock&& other) noexcept;
  GlobalBlock(const GlobalBlock&) = delete;
  GlobalBlock& operator=(const GlobalBlock&) = delete;

  std::uint8_t* data() { return bytes_.data(); }
  std::size_t size() const { return bytes_.size(); }

 private:
  void GiveBack();

  std::vector<std::uint8_t> bytes_;
};

}  // namespace kelvaro::emu
