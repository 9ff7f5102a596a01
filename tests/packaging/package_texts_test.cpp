// The instructions packed with each program (README.TXT of kelvaro.exe and of
// KELVARO.COM, the Linux program's kelvaro(1)) against the programs
// themselves: every option and exit status the help text gives is
// documented, and every option the documentation gives is taken by the
// program's own command-line reader.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dos/dos_options.h"
#include "linux/options.h"
#include "win32/win32_options.h"

namespace kelvaro {
namespace {

std::string ReadText(const std::string& relative) {
  const std::string path = std::string(KELVARO_SOURCE_DIR) + "/packaging/" + relative;
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The page's words as a reader sees them: font changes, `\-` and `\&` undone,
// and the arguments of the alternating-font macros (.BR 128+ N) joined.
std::string PlainManPage(const std::string& page) {
  std::string plain;
  for (std::string line : Lines(page)) {
    line = std::regex_replace(line, std::regex(R"(\\f[BIRP])"), "");
    line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
    line = std::regex_replace(line, std::regex(R"(\\&)"), "");
    std::smatch macro;
    if (std::regex_match(line, macro, std::regex(R"(\.(BR|RB|BI|IB|IR|RI) (.*))"))) {
      line = std::regex_replace(std::string(macro[2]), std::regex(R"([ "])"), "");
    } else if (std::regex_match(line, macro, std::regex(R"(\.[A-Z]+ ?(.*))"))) {
      line = macro[1];
    }
    plain += line + "\n";
  }
  return plain;
}

// The part of `text` from the line `heading` to the next line that begins a
// section (`next`), without either.
std::string Section(const std::string& text, const std::string& heading, const std::regex& next) {
  std::string part;
  bool inside = false;
  for (const std::string& line : Lines(text)) {
    if (inside && std::regex_match(line, next)) break;
    if (inside) part += line + "\n";
    if (line == heading) inside = true;
  }
  EXPECT_TRUE(inside) << "no section " << heading;
  return part;
}
std::string ManSection(const std::string& page, const std::string& name) {
  return PlainManPage(Section(page, ".SH " + name, std::regex(R"(\.SH .*)")));
}
// README.TXT's sections: a title over a line of dashes.
std::string TextSection(const std::string& readme, const std::string& title) {
  const std::vector<std::string> lines = Lines(readme);
  std::string part;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i] != title || lines[i + 1].find("---") != 0) continue;
    for (std::size_t j = i + 2; j < lines.size(); ++j) {
      if (j + 1 < lines.size() && lines[j + 1].find("---") == 0) break;
      part += lines[j] + "\n";
    }
    return part;
  }
  ADD_FAILURE() << "no section " << title;
  return part;
}

// `word` stands alone in `text`: no letter, digit or dash touches it.
bool HasWord(const std::string& text, const std::string& word) {
  const auto part_of_word = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  };
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const bool open_before = at == 0 || !part_of_word(text[at - 1]);
    const std::size_t end = at + word.size();
    const bool open_after = end == text.size() || !part_of_word(text[end]);
    if (open_before && open_after) return true;
  }
  return false;
}

// The options of a help text: the usage line's and the first words of the
// lines of its option table ("  --yes, -y   answer ...").
std::set<std::string> HelpOptions(const std::string& help) {
  std::set<std::string> options;
  const std::regex option(R"((?:^|[\s\[,])(--?[a-z][a-z-]*|/[A-Z]))");
  for (const std::string& line : Lines(help)) {
    std::string words;
    if (line.find("usage:") == 0) {
      words = line;
    } else if (line.find("  -") == 0) {
      words = line.substr(0, line.find("  ", 2));
    } else {
      continue;
    }
    for (std::sregex_iterator it(words.begin(), words.end(), option), end; it != end; ++it) {
      options.insert((*it)[1]);
    }
  }
  return options;
}

// The exit statuses of a help text's "Exit status:" table.
std::set<std::string> HelpStatuses(const std::string& help) {
  std::set<std::string> statuses;
  bool inside = false;
  std::smatch status;
  for (const std::string& line : Lines(help)) {
    if (line == "Exit status:") inside = true;
    if (inside && std::regex_search(line, status, std::regex(R"(^  ([0-9]+(\+N)?) )"))) {
      statuses.insert(status[1]);
    }
  }
  return statuses;
}

// The options a documentation section names.
std::set<std::string> NamedOptions(const std::string& text) {
  std::set<std::string> options;
  const std::regex option(R"((?:^|[\s("])(--?[a-z][a-z-]*|/[A-Z])(?![a-z-]))");
  for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it) {
    options.insert((*it)[1]);
  }
  return options;
}

struct Edition {
  const char* name;
  std::set<std::string> options;    // what its help or usage text gives
  std::set<std::string> statuses;   // what its help gives
  std::string documented_options;   // the documentation's section of options
  std::string documented_statuses;  // and of exit statuses
  bool (*takes)(const std::string& option);
};

bool LinuxTakes(const std::string& option) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{option}, std::vector<std::string>{option, "value"}}) {
    linux_edition::LinuxOptions options;
    if (linux_edition::ParseLinuxOptions(args, nullptr, options).empty()) return true;
  }
  return false;
}

bool Win32Takes(const std::string& option) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{option}, std::vector<std::string>{option, "E:"}}) {
    win32::Win32Options options;
    win32::ReadWin32Options(args, options);
    if (options.program.refused.empty()) return true;
  }
  return false;
}

bool DosTakes(const std::string& option) {
  for (int count : {1, 2}) {
    const char* words[] = {option.c_str(), "TRACE.TXT"};
    dos::DosOptions options;
    dos::ReadDosOptions(count, words, options);
    if (options.unknown[0] == '\0' && !options.trace_without_name) return true;
  }
  return false;
}

std::vector<Edition> Editions() {
  const std::string man = ReadText("linux/kelvaro.1.in");
  const std::string windows = ReadText("windows/README.TXT.in");
  const std::string dos = ReadText("dos/README.TXT.in");
  return {
      {"kelvaro(1)", HelpOptions(linux_edition::kLinuxUsage),
       HelpStatuses(linux_edition::kLinuxUsage), ManSection(man, "OPTIONS"),
       ManSection(man, "EXIT STATUS"), LinuxTakes},
      {"kelvaro.exe's README.TXT", HelpOptions(win32::kWin32Help), HelpStatuses(win32::kWin32Help),
       TextSection(windows, "Options"), TextSection(windows, "Exit status"), Win32Takes},
      // KELVARO.COM has no help text: its usage line names its options, and
      // it ends with the core run's 0 and 1, or 2 for a command line it does
      // not take.
      {"KELVARO.COM's README.TXT",
       HelpOptions(dos::kDosUsage),
       {"0", "1", "2"},
       TextSection(dos, "Options"),
       TextSection(dos, "Exit status (ERRORLEVEL)"),
       DosTakes},
  };
}

TEST(PackageTexts, NameEveryOptionAndExitStatusOfTheirProgram) {
  for (const Edition& edition : Editions()) {
    EXPECT_GE(edition.options.size(), 2u) << edition.name;
    for (const std::string& option : edition.options) {
      EXPECT_TRUE(HasWord(edition.documented_options, option))
          << edition.name << " does not name the option " << option;
    }
    EXPECT_GE(edition.statuses.size(), 3u) << edition.name;
    for (const std::string& status : edition.statuses) {
      EXPECT_TRUE(std::regex_search(
          edition.documented_statuses,
          std::regex("(^|\n)" + std::regex_replace(status, std::regex(R"(\+)"), R"(\+)") +
                     "( |\n)")))
          << edition.name << " does not give the exit status " << status;
    }
  }
}

TEST(PackageTexts, NameOnlyOptionsTheirProgramTakes) {
  for (const Edition& edition : Editions()) {
    const std::set<std::string> named = NamedOptions(edition.documented_options);
    EXPECT_FALSE(named.empty()) << edition.name;
    for (const std::string& option : named) {
      EXPECT_TRUE(edition.takes(option))
          << edition.name << " names " << option << ", which the program refuses";
    }
  }
}

}  // namespace
}  // namespace kelvaro
