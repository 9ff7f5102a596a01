// What the runs of KELVARO.COM on other PCs share: a scratch folder, a
// program run with a time limit, and the program's console as its C run-time
// was given it (its text-mode output writes CR LF for each LF).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kelvaro::machines {

// A fresh empty folder under the build's machines folder, named after the
// test.
std::filesystem::path ScratchFolder(const std::string& name);

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

// Runs `command` (through the shell) in `folder`; its exit status, or -1 when
// it ran longer than `seconds`.
int RunCommand(const std::string& command, const std::filesystem::path& folder, int seconds);

// The console bytes with the CR taken out before each LF; false in `exact`
// when an LF came without its CR.
std::string FromTextMode(const std::string& bytes, bool& exact);

// The bytes of KELVARO.COM, and a copy in which the named function returns at
// once (its first two bytes a 32-bit near return), found through the
// program's symbol file.
std::string ComBytes();
std::string ComWithoutFunction(const std::string& mangled_name);

// A 1.44 MB boot floppy: the project's loader, then the program.
std::string BootFloppy(const std::string& com);

// The run of a program on a booted PC, from its debug console: what the
// program wrote (between the loader's "#BOOT" line and its "#EXIT n" line)
// and its exit code; -1 when the console holds no exit.
struct BootedRun {
  int exit_code = -1;
  std::string console;  // as the program gave it, CR LF back to LF
  bool text_mode = false;
  std::string raw;  // the whole debug console
};
BootedRun FromDebugConsole(const std::string& bytes);

}  // namespace kelvaro::machines
