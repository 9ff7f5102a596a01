// Hears the program's console and message boxes while the run goes on, so a
// caller can show them as they happen instead of after the program ended.
#pragma once

#include <cstddef>

#include "emu/run_record.h"

namespace kelvaro::emu {

class ConsoleListener {
 public:
  virtual ~ConsoleListener() = default;
  // Bytes the program wrote to its console, as it wrote them.
  virtual void Console(const char* bytes, std::size_t length) = 0;
  // Bytes the Linux program wrote to standard error.
  virtual void Errors(const char* /*bytes*/, std::size_t /*length*/) {}
  // A box, once the person has answered it.
  virtual void Box(const BoxRecord& box) = 0;
};

}  // namespace kelvaro::emu
