// Code page 932 (Shift-JIS) bytes as UTF-8: the Japanese catalogue's bytes
// for a UTF-8 terminal, and for reports that show them readably.
#pragma once

#include <string>

namespace kelvaro {

// A byte sequence that is not valid code page 932 becomes U+FFFD; bytes
// below 80h stay as they are.
std::string Cp932ToUtf8(const std::string& bytes);

}  // namespace kelvaro
