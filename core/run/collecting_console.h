// The console of a look-only run's checks while they look at one drive.
#pragma once

#include <cstddef>
#include <cstring>

#include "core/access/console.h"

namespace kelvaro {

// The console of the checks while they look at one drive: their lines are
// kept as the reason for the verdict and their boxes are never shown (a
// question is answered No, a notice OK). Their files, commands and clock stay
// the edition's.
class CollectingConsole final : public Console {
 public:
  static constexpr std::size_t kSaidSize = 512;

  void Begin(Console* edition) {
    edition_ = edition;
    said_length_ = 0;
    reason_from_ = 0;
    said_[0] = '\0';
  }

  void WriteConsole(const char* bytes, std::size_t length) override {
    const std::size_t room = kSaidSize - 1 - said_length_;
    const std::size_t n = length < room ? length : room;
    std::memcpy(said_ + said_length_, bytes, n);
    said_length_ += n;
    said_[said_length_] = '\0';
  }
  int MessageBox(const char*, const char*, unsigned flags) override {
    switch (flags & 0x0F) {
      case 1:
        return 2;  // OK/Cancel: Cancel
      case 4:
        return 7;  // Yes/No: No
      default:
        return 1;
    }
  }
  int GetOemCodePage() override { return edition_->GetOemCodePage(); }

  void Mark() { reason_from_ = said_length_; }
  const char* Reason() const { return said_ + reason_from_; }

 private:
  Console* edition_ = nullptr;
  char said_[kSaidSize] = {};
  std::size_t said_length_ = 0;
  std::size_t reason_from_ = 0;
};

}  // namespace kelvaro
