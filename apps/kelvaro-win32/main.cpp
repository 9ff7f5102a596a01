// kelvaro.exe: the Win32 edition on the real Windows. It takes --list (show
// the drives, change none), --drive X: (that drive alone), --trace FILE
// (every drive command written to FILE), --ignore-power, --version and
// --help; it refuses any other argument before it touches a drive.
#include <string>
#include <vector>

#include "win32/real/real_win32_api.h"
#include "win32/win32_edition.h"
#include "win32/win32_options.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  kelvaro::win32::Win32Options options;
  kelvaro::win32::ReadWin32Options(args, options);
  kelvaro::win32::RealWin32Api api;
  return kelvaro::win32::RunWin32Program(api, options);
}
