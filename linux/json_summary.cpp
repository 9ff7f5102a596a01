/*
 * Builds the Linux edition's JSON summary. TakeInquiry cuts a drive's INQUIRY data into trimmed
 * text fields, and SaidLines splits console text into its non-blank lines, trimmed. JsonDocument
 * writes one object per drive with its before and after versions.
 */
#include "linux/json_summary.h"

#include <cstdio>

#include "core/trace/json_string.h"
#include "core/version.h"

namespace kelvaro::linux_edition {
namespace {

// Text stops at the first NUL, then trailing spaces go: "AB  \0CD" gives "AB".
std::string Field(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) {
    if (c == '\0') break;
    text += c;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string Version(const std::string& revision, const std::string& date) {
  return "{\"revision\":" + JsonString(revision, false) + ",\"date\":" + JsonString(date, false) +
         "}";
}

}  // namespace

void TakeInquiry(const unsigned char* inquiry, std::string& vendor, std::string& product,
                 std::string& revision, std::string& date) {
  const char* text = reinterpret_cast<const char*>(inquiry);
  // Vendor, product and revision sit at the standard INQUIRY offsets 8, 16 and 32 with widths 8,
  // 16 and 4.
  vendor = Field(std::string(text + 8, 8));
  product = Field(std::string(text + 16, 16));
  revision = Field(std::string(text + 32, 4));
  // yy/mm/dd or yyyy/mm/dd from byte 37, as far as the drive wrote it.
  std::string d = Field(std::string(text + 37, 10));
  // A yy/mm/dd date has slashes at 2 and 5, so "12/03/04XY" is cut to "12/03/04"; yyyy/mm/dd has
  // them at 4 and 7 and is kept whole.
  if (d.size() > 8 && d[2] == '/' && d[5] == '/') d.resize(8);
  date = d;
}

std::vector<std::string> SaidLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  const auto flush = [&] {
    const auto first = line.find_first_not_of(' ');
    const auto last = line.find_last_not_of(' ');
    // A blank line, such as the empty piece between "\r" and "\n", is dropped.
    if (first != std::string::npos) lines.push_back(line.substr(first, last - first + 1));
    line.clear();
  };
  for (const char c : text) {
    if (c == '\r' || c == '\n') {
      flush();
    } else {
      line += c;
    }
  }
  flush();
  return lines;
}

std::string JsonDocument(const char* run, int exit_status, const std::vector<JsonDrive>& drives) {
  char program[32];
  // A program name longer than the 32-byte buffer is cut short by snprintf.
  std::snprintf(program, sizeof program, "kelvaro %d.%02d%c", kVersionMajor, kVersionMinor,
                kVersionLetter);
  std::string out = "{\"program\":" + JsonString(program, false) +
                    ",\"run\":" + JsonString(run, false) +
                    ",\"exit_status\":" + std::to_string(exit_status) + ",\"drives\":[";
  bool first = true;
  for (const JsonDrive& d : drives) {
    // Each drive starts on its own line; with no drives the array ends as "[\n]}".
    out += first ? "\n" : ",\n";
    first = false;
    out += "{\"node\":" + JsonString(d.node, true) + ",\"vendor\":" + JsonString(d.vendor, false) +
           ",\"product\":" + JsonString(d.product, false) +
           ",\"before\":" + Version(d.revision, d.date) + ",\"after\":" +
           (d.after_known ? Version(d.after_revision, d.after_date) : std::string("null")) + ",\"" +
           (std::string(run) == "list" ? "verdict" : "outcome") +
           "\":" + JsonString(d.verdict, false);
    if (!d.to.empty()) out += ",\"to\":" + JsonString(d.to, false);
    out += ",\"words\":[";
    for (std::size_t i = 0; i < d.words.size(); ++i) {
      out += (i == 0 ? "" : ",") + JsonString(d.words[i], true);
    }
    out += "]}";
  }
  return out + "\n]}\n";
}

}  // namespace kelvaro::linux_edition
