// The run as one JSON document (--json): every drive the listing looked at,
// or every drive the update visited, with what became of it, for scripts.
#pragma once

#include <string>
#include <vector>

namespace kelvaro::linux_edition {

struct JsonDrive {
  std::string node;
  std::string vendor, product;  // as the drive names itself, trailing blanks removed
  std::string revision, date;   // before the run
  bool after_known = false;     // an update run read the drive again
  std::string after_revision, after_date;
  std::string verdict;             // the listing's verdict, or the update's outcome
  std::string to;                  // the version an update would install (listing)
  std::vector<std::string> words;  // the program's own words for it
};

// The fields of a drive's INQUIRY answer (at least 47 bytes) as the summary
// gives them.
void TakeInquiry(const unsigned char* inquiry, std::string& vendor, std::string& product,
                 std::string& revision, std::string& date);

// The lines of `text` as said: line breaks and carriage returns split it,
// blanks around each line and empty lines are dropped.
std::vector<std::string> SaidLines(const std::string& text);

// The document: {"program", "run" ("list" or "update"), "exit_status",
// "drives": [...]}.
std::string JsonDocument(const char* run, int exit_status, const std::vector<JsonDrive>& drives);

}  // namespace kelvaro::linux_edition
