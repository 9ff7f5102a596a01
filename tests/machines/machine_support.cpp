/*
 * Gives the machine tests their shared steps: each run gets a fresh scratch folder, writes
 * KELVARO.COM or a boot floppy built from it, runs an emulator through the shell with a time
 * limit, then reads the program's console back. The console is turned from text mode into plain LF
 * lines, either straight from an output file or from the debug console between the loader's
 * markers.
 */
#include "tests/machines/machine_support.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kelvaro::machines {

std::filesystem::path ScratchFolder(const std::string& name) {
  const std::filesystem::path folder = std::filesystem::path(KELVARO_MACHINES_DIR) / name;
  // Clearing first keeps files from an earlier run of the same test from being read as this run's
  // output.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

int RunCommand(const std::string& command, const std::filesystem::path& folder, int seconds) {
  const std::string line = "cd '" + folder.string() + "' && timeout " + std::to_string(seconds) +
                           " " + command + " >run.log 2>&1";
  const int status = std::system(line.c_str());
  if (status == -1 || !WIFEXITED(status)) return -1;
  const int code = WEXITSTATUS(status);
  // timeout exits with 124 when it had to stop the command, so that status reads as -1, as a kill
  // by a signal does.
  return code == 124 ? -1 : code;
}

std::string FromTextMode(const std::string& bytes, bool& exact) {
  exact = true;
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // A CR is dropped only when an LF follows it, so "a\r\nb\n" gives "a\nb\n", with exact false
    // for the bare LF.
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) exact = false;
    out += bytes[i];
  }
  return out;
}

std::string ComBytes() {
  return ReadFile(KELVARO_COM_PATH);
}

std::string ComWithoutFunction(const std::string& mangled_name) {
  std::string com = ComBytes();
  std::string symbols = KELVARO_COM_PATH;
  symbols.replace(symbols.size() - 4, 4, ".SYM");
  std::ifstream in(symbols);
  std::string address, type, name;
  while (in >> address >> type >> name) {
    if (name != mangled_name) continue;
    // A symbol at 1234h lies at file offset 1134h.
    const std::size_t at = std::stoul(address, nullptr, 16) - 0x100;  // loaded at 100h
    com[at] = '\x66';
    com[at + 1] = '\xC3';
    return com;
  }
  throw std::runtime_error("no " + mangled_name + " in " + symbols);
}

std::string BootFloppy(const std::string& com) {
  std::string image = ReadFile(KELVARO_LOADER_PATH) + com;
  // A 1.44 MB floppy holds 1474560 bytes; the image is padded with zeros to that size.
  image.resize(1474560, '\0');
  return image;
}

BootedRun FromDebugConsole(const std::string& bytes) {
  BootedRun run;
  run.raw = bytes;
  const std::string boot = "#BOOT\r\n";
  const std::string exit = "\r\n#EXIT ";
  const std::size_t start = bytes.find(boot);
  if (start == std::string::npos) return run;
  const std::size_t end = bytes.find(exit, start);
  // At least one byte must follow "#EXIT " so that the exit digit can be read.
  if (end == std::string::npos || end + exit.size() >= bytes.size()) return run;
  run.console =
      FromTextMode(bytes.substr(start + boot.size(), end - start - boot.size()), run.text_mode);
  run.exit_code = bytes[end + exit.size()] - '0';
  return run;
}

}  // namespace kelvaro::machines
