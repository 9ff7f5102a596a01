// Versions and dates just beside the release's own, for tests of how the
// program compares a drive's firmware with the release: derived from the
// release the programs were built for, so they stay right for any record.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "release/release_facts.h"

namespace kelvaro::test {

// The version one step after the release's, "d.dd": 1.19 gives 1.20.
inline std::string VersionAfterRelease() {
  const std::string v = release::kVersion;
  const int hundredths = (v[0] - '0') * 100 + (v[2] - '0') * 10 + (v[3] - '0') + 1;
  char text[16];
  std::snprintf(text, sizeof text, "%d.%02d", hundredths / 100, hundredths % 100);
  return text;
}

// The release's date moved by `days` (-1: the day before), as yy/mm/dd.
inline std::string ReleaseDateMovedBy(int days) {
  const std::string d = release::kDate;
  const auto number = [&d](int at) { return (d[at] - '0') * 10 + (d[at + 1] - '0'); };
  const std::chrono::year_month_day date{
      std::chrono::sys_days{std::chrono::year{2000 + number(0)} / static_cast<unsigned>(number(3)) /
                            static_cast<unsigned>(number(6))} +
      std::chrono::days{days}};
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02u/%02u", static_cast<int>(date.year()) % 100,
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

}  // namespace kelvaro::test
