// The message tables behind ShowMsgId.
//
// Every text in these tables (English, Japanese, DOS, and the DOS program's
// own lines) is the product's exact bytes: its spelling, its mistakes
// ("commnad", "fouund", "macthed", "occured" ...), its spacing and its line
// breaks are what users and their scripts have always seen. Do not correct
// them; a changed byte is a changed program.
#pragma once

#include "core/catalogue/message_ids.h"

namespace kelvaro {

extern const char* const kEnglishTexts[kMessageCodes];
extern const char* const kDosTexts[kMessageCodes];

// The Japanese text of `code` as code page 932 bytes, or nullptr when the code
// has no Japanese text.
const char* JapaneseText(int code);

// A Japanese text the program prints itself, by its name in the table, or
// nullptr.
const char* JapaneseNamedText(const char* name);

}  // namespace kelvaro
