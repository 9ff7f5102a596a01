// kelvaro.exe's command line: the options every edition takes, and --drive,
// which names the one drive to update or list.
#pragma once

#include <string>
#include <vector>

#include "core/run/program_options.h"

namespace kelvaro::win32 {

struct Win32Options {
  ProgramOptions program;
  // --drive: "E:" (a drive letter, on Windows NT, 2000 and later) or
  // "ha0:t1" (an ASPI host adapter and target, on Windows 95, 98 and Me);
  // "" for every drive.
  std::string drive;
};

// The line kelvaro.exe shows with a command line it does not take.
extern const char kWin32Usage[];
// What --help prints, lines ending in LF (printed with CR LF).
extern const char kWin32Help[];

// The place --drive names, written as the program names drives: "e:", "E"
// and "E:" give "E:", "HA0:T1" gives "ha0:t1"; "" when `value` is neither.
std::string DrivePlaceOf(const std::string& value);

// Reads kelvaro.exe's whole command line: an argument it does not take makes
// `options.program.refused` the line that names it, and the usage line.
void ReadWin32Options(const std::vector<std::string>& args, Win32Options& options);

}  // namespace kelvaro::win32
