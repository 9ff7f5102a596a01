/*
 * Gives the Wine tests their shared pieces: the paths of the x86_64 builds, one WineSession per
 * prefix root held in a GoogleTest global environment, kelvaro-emu's report of a scenario made by
 * running kelvaro-emu through the shell, and a comparison of that report with a Wine run's.
 * Session creates the environment on its first call, and the environment's TearDown destroys every
 * session when the test program ends. Differences lists each mismatch as one line, and Joined
 * indents those lines for a failure message.
 */
#include "tests/wine/wine_test_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace kelvaro::wine {
namespace {

namespace fs = std::filesystem;

// Ends every session, and so its Wine servers, when the test program ends.
class SessionsEnvironment : public testing::Environment {
 public:
  // Clearing the map destroys each WineSession, which ends the Wine servers of its prefixes.
  void TearDown() override { sessions.clear(); }
  std::map<std::string, std::unique_ptr<WineSession>> sessions;
};

// Created on the first Session call; once added, GoogleTest owns it, so nothing here deletes it.
SessionsEnvironment* gSessions = nullptr;

// Wraps the text in single quotes for the shell, and turns each single quote inside into '\''
// (close, escaped quote, reopen): it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The first differing byte of two hex strings, with a little of each side.
std::string HexDifference(const std::string& emu, const std::string& wine) {
  // When one string is a prefix of the other, this stops at the shorter one's length.
  std::size_t at = 0;
  while (at < emu.size() && at < wine.size() && emu[at] == wine[at]) ++at;
  // Rounds down to the first digit of a byte: a match of 7 digits gives 6, that is, byte 3.
  at -= at % 2;
  // 16 digits back are 8 bytes of context, and the 48 digits shown from there are 24 bytes.
  const std::size_t from = at >= 16 ? at - 16 : 0;
  std::ostringstream out;
  out << "first difference at byte " << at / 2 << " of " << emu.size() / 2 << " (emu) and "
      << wine.size() / 2 << " (wine): emu ..." << emu.substr(from, 48) << "..., wine ..."
      << wine.substr(from, 48) << "...";
  return out.str();
}

void Compare(const std::string& where, const Json& emu, const Json& wine,
             std::vector<std::string>& out) {
  if (emu == wine) return;
  // Fields whose path contains "hex" (data_hex, console_hex, text_hex) get the byte position
  // instead of both whole strings.
  if (emu.is_string() && wine.is_string() && where.find("hex") != std::string::npos) {
    out.push_back(where + ": " + HexDifference(emu, wine));
  } else {
    out.push_back(where + ": emu " + emu.dump() + ", wine " + wine.dump());
  }
}

void CompareList(const std::string& name, const Json& emu, const Json& wine,
                 const std::vector<std::string>& fields, std::vector<std::string>& out) {
  // A length mismatch is reported once, and entries beyond the shorter list show only in that
  // count.
  if (emu.size() != wine.size()) {
    out.push_back(name + ": emu has " + std::to_string(emu.size()) + ", wine " +
                  std::to_string(wine.size()));
  }
  for (std::size_t i = 0; i < emu.size() && i < wine.size(); ++i) {
    for (const std::string& field : fields) {
      // A missing field reads as null, so one that is missing on both sides matches.
      Compare(name + "[" + std::to_string(i) + "]." + field, emu[i].value(field, Json()),
              wine[i].value(field, Json()), out);
    }
  }
}

}  // namespace

std::string ScenarioPath(const std::string& name) {
  return std::string(KELVARO_WINE_SCENARIOS) + "/" + name;
}

WineTools Tools64() {
  WineTools tools;
  tools.exe = KELVARO_WINE_WIN64 "/kelvaro.exe";
  tools.defined_exe = KELVARO_WINE_WIN64 "/kelvaro-defined.exe";
  tools.checking_exe = KELVARO_WINE_WIN64 "/kelvaro-checking.exe";
  tools.aspi_dll = KELVARO_WINE_WIN64 "/WNASPI32.DLL";
  tools.answerer = KELVARO_WINE_WIN64 "/box-answerer.exe";
  tools.sgio_root = KELVARO_WINE_SGIO;
  return tools;
}

WineSession& Session(const std::string& root, const WineTools& tools) {
  if (gSessions == nullptr) {
    gSessions = new SessionsEnvironment;
    testing::AddGlobalTestEnvironment(gSessions);  // owned by GoogleTest from here
  }
  auto& session = gSessions->sessions[root];
  if (!session) {
    // The first call for a root fixes its tools; later calls with the same root get this session
    // back and their tools are not used.
    session = std::make_unique<WineSession>(std::string(KELVARO_WINE_PREFIXES) + "/" + root, tools);
  }
  return *session;
}

Json EmuReport(const std::string& scenario_path) {
  // Reports go in emu-reports beside the prefixes folder, named after the scenario file's stem.
  const fs::path dir = fs::path(KELVARO_WINE_PREFIXES).parent_path() / "emu-reports";
  fs::create_directories(dir);
  const fs::path report = dir / (fs::path(scenario_path).stem().string() + ".json");
  const std::string command = std::string(KELVARO_EMU_PATH) + " " + Quoted(scenario_path) +
                              " --quiet --report " + Quoted(report.string()) + " >/dev/null";
  const int status = std::system(command.c_str());
  // Exit statuses 0 and 1 both count as a report made; a higher status, a signal, or a shell that
  // could not start throws.
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) > 1) {
    throw std::runtime_error("kelvaro-emu failed on " + scenario_path);
  }
  std::ifstream in(report);
  // nlohmann's parser throws if the report is absent or malformed.
  return Json::parse(in);
}

std::vector<std::string> Differences(const Json& emu, const Json& wine) {
  std::vector<std::string> out;
  // The drive commands first: a fault on the wire shows there before it
  // shows in anything the program says about it.
  std::vector<std::string> command_fields = {"at",     "transport", "cdb",   "dir",
                                             "length", "status",    "sense", "data_hex"};
  CompareList("commands", emu["commands"], wine["commands"], command_fields, out);
  // A pass-through request carries its time-out to the drive, so both runs
  // know it; an ASPI request's limit is the program's own wait.
  for (std::size_t i = 0; i < emu["commands"].size() && i < wine["commands"].size(); ++i) {
    // A missing transport reads as "", so only commands marked spti have their time-outs compared.
    if (emu["commands"][i].value("transport", "") != "spti") continue;
    Compare("commands[" + std::to_string(i) + "].timeout_ms",
            emu["commands"][i].value("timeout_ms", Json()),
            wine["commands"][i].value("timeout_ms", Json()), out);
  }
  for (const char* field : {"exit_code", "console_hex", "answers_exhausted"}) {
    Compare(field, emu.value(field, Json()), wine.value(field, Json()), out);
  }
  CompareList("boxes", emu["boxes"], wine["boxes"],
              {"caption", "style", "flags", "text_hex", "answer"}, out);
  // The drives are compared as one value, so any difference dumps both states whole.
  Compare("drives", emu["drives"], wine["drives"], out);
  return out;
}

// Each line gets two spaces before it and a newline after it; an empty list gives "".
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "  " + line + "\n";
  return text;
}

}  // namespace kelvaro::wine
