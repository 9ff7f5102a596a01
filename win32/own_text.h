// The lines kelvaro.exe words itself rather than taking from the catalogue:
// Japanese on a code page 932 system, where the catalogue file has the text,
// else English.
#pragma once

namespace kelvaro::win32 {

// The format named `name` of the Japanese texts on a code page 932 system,
// else `english`.
const char* OwnText(const char* name, const char* english);

}  // namespace kelvaro::win32
