/*
 * Reads kelvaro.exe's command line. --drive is taken out here and turned into the program's own
 * spelling of a drive place by DrivePlaceOf. Every other word is gathered in order and handed to
 * the shared TakeProgramOptions. The first refusal from either stops the reading and becomes
 * options.program.refused, followed by the usage line.
 */
#include "win32/win32_options.h"

#include <cstddef>

namespace kelvaro::win32 {

const char kWin32Usage[] =
    "usage: kelvaro [--list] [--drive X:] [--trace FILE] [--ignore-power] [--version] [--help]";

const char kWin32Help[] =
    "usage: kelvaro [--list] [--drive X:] [--trace FILE] [--ignore-power] [--version] [--help]\n"
    "\n"
    "Updates the firmware of the QUORLEN drives of this PC with the firmware files\n"
    "in the current directory. Windows 95, 98 and Me reach the drives through the\n"
    "ASPI manager (WNASPI32.DLL); Windows NT, 2000 and later by their drive letters,\n"
    "as an administrator.\n"
    "\n"
    "  --list              show every drive, the definition row that applies and\n"
    "                      what an update would do, sending only reading commands\n"
    "  --drive X:          update (or list) the drive at X: alone; also --drive=X:,\n"
    "                      --drive X and --drive x:\n"
    "  --drive haN:tM      on Windows 95, 98 and Me: the drive at ASPI host adapter\n"
    "                      N, target M, as --list names it (--drive ha0:t1)\n"
    "  --trace FILE        write every command sent to a drive to FILE, one JSON line\n"
    "  --trace=FILE        each, and the outcome last (kelvaro-emu --replay reads it)\n"
    "  --ignore-power      update also when the computer runs on its battery below\n"
    "                      30 %\n"
    "  --version           print the program's version\n"
    "  --help, -h          this text\n"
    "\n"
    "A value never begins with '-' unless it follows an equals sign.\n"
    "\n"
    "From the first command that changes a drive until that drive's update has\n"
    "ended, Ctrl-C and Ctrl-Break wait: the drive is brought back into its normal\n"
    "firmware, and then no further drive is started. Closing the console window,\n"
    "logging off and shutting down cannot be held: Windows ends the program. The\n"
    "computer does not go to sleep while a drive is being changed (Windows 98, Me,\n"
    "2000 and later).\n"
    "\n"
    "Exit status:\n"
    "  0    the program went through every drive it found (some may have been\n"
    "       declined, refused or already current); also --list, --help, --version\n"
    "  1    no drive to update was found, the program could not start its access\n"
    "       to the drives, or a drive's failure ended the run\n"
    "  2    a wrong command line, or no drive at the place --drive names\n"
    "  130  stopped by Ctrl-C once the drive being changed was done\n"
    "  149  stopped by Ctrl-Break once the drive being changed was done\n";

namespace {

// ASCII alone: a drive's place is never in another script, and the C
// run-time's locale has no say in it.
bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
char Upper(char c) {
  // Only a to z move, by the same offset for every ASCII letter, so 'e' becomes 'E' and ':' stays
  // as it is.
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The digits of `text` from `at` up to `end` as a number no larger than
// `limit`, or -1.
int Number(const std::string& text, std::size_t at, std::size_t end, int limit) {
  // An empty range or more than three digits is refused before any arithmetic, so n never passes
  // 999 and cannot overflow; "0255" is refused even though its value would fit.
  if (at >= end || end - at > 3) return -1;
  int n = 0;
  for (std::size_t i = at; i < end; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    n = n * 10 + (text[i] - '0');
  }
  // The limit is inclusive: with 15, "15" gives 15 and "16" gives -1.
  return n <= limit ? n : -1;
}

std::string Lower(std::string text) {
  for (char& c : text) c = Lower(c);
  return text;
}

}  // namespace

std::string DrivePlaceOf(const std::string& value) {
  // One letter, or a letter and a colon: "e" and "e:" both give "E:". "E:\" or "EF" fall through
  // to the adapter form and are refused there, since they lack "ha" or ":t".
  if ((value.size() == 1 || (value.size() == 2 && value[1] == ':')) && IsLetter(value[0])) {
    return std::string(1, Upper(value[0])) + ":";
  }
  // "haN:tM": host adapters 0 to 255, targets 0 to 15.
  const std::string place = Lower(value);
  // The first ":t" splits adapter from target, so "ha12:t3" gives adapter digits "12" and target
  // "3". Leading zeros are lost on the way back: "HA007:T01" gives "ha7:t1".
  const std::size_t colon = place.find(":t");
  // rfind with position 0 only tests whether the text begins with "ha".
  if (place.rfind("ha", 0) != 0 || colon == std::string::npos) return "";
  const int adapter = Number(place, 2, colon, 255);
  const int target = Number(place, colon + 2, place.size(), 15);
  if (adapter < 0 || target < 0) return "";
  return "ha" + std::to_string(adapter) + ":t" + std::to_string(target);
}

void ReadWin32Options(const std::vector<std::string>& args, Win32Options& options) {
  // --drive first, so that its value is judged as TakeValue judges every
  // option's ("--drive --list" is refused, not read as --list). The trace's
  // words are passed over whole: its value may be any word.
  std::vector<std::string> rest;
  std::string why;
  // The loop stops at the first reason to refuse, so later words are never looked at.
  for (std::size_t i = 0; i < args.size() && why.empty(); ++i) {
    const std::size_t start = i;
    std::string value;
    // A later --drive replaces the place an earlier one set, unless its value is refused.
    if (TakeValue(args, i, "--drive", "a drive (E: or ha0:t1)", value, why)) {
      if (!why.empty()) break;
      options.drive = DrivePlaceOf(value);
      if (options.drive.empty()) {
        why = "--drive takes a drive letter (E:) or an ASPI adapter and target (ha0:t1), not " +
              value;
      }
      continue;
    }
    std::string trace_why;
    // --trace is only recognised here, with its reason kept apart, so that its words reach
    // TakeProgramOptions unchanged. Only when its value is refused is everything from it onward
    // passed on, so the shared code words the refusal.
    if (TakeValue(args, i, "--trace", "a file name", value, trace_why) && !trace_why.empty()) {
      // Refused below, in its own words, with everything after it.
      rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(start), args.end());
      break;
    }
    // The words from start through i go to rest as they are: an unknown word alone, or --trace
    // together with what TakeValue stepped over.
    rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(start),
                args.begin() + static_cast<std::ptrdiff_t>(i) + 1);
  }
  // The shared options are judged only when --drive raised no objection.
  if (why.empty()) why = TakeProgramOptions(rest, options.program);
  // Only the first word that neither reader took is named.
  if (why.empty() && !rest.empty()) why = "unknown argument " + rest[0];
  // Lines end in CR LF here, like the help text when it is printed.
  if (!why.empty()) options.program.refused = "kelvaro: " + why + "\r\n" + kWin32Usage + "\r\n";
}

}  // namespace kelvaro::win32
