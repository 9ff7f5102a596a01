// kelvaro.exe: the Win32 edition on the real Windows. It takes --list (show
// the drives, change none) and --trace FILE (every drive command written to
// FILE); it refuses any other argument before it touches a drive.
#include <string>
#include <vector>

#include "core/run/program_options.h"
#include "win32/real/real_win32_api.h"
#include "win32/win32_edition.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  kelvaro::ProgramOptions options;
  kelvaro::ReadProgramOptions(args, kelvaro::win32::kWin32Usage, options);
  kelvaro::win32::RealWin32Api api;
  return kelvaro::win32::RunWin32Program(api, options);
}
