// Text as a JSON string, for the program's own JSON lines (the command
// trace, the Linux program's --json summary).
#pragma once

#include <string>

namespace kelvaro {

// A JSON string of text that may hold any byte: printable ASCII as it is,
// quotes and backslashes escaped, control bytes as \u00XX. Bytes from 80h
// up stay as they are when `utf8` (the text is UTF-8 already), else each is
// escaped as the Latin-1 character it stands for.
std::string JsonString(const std::string& text, bool utf8 = false);

}  // namespace kelvaro
