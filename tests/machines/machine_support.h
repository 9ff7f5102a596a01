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

}  // namespace kelvaro::machines
