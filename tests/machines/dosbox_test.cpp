// KELVARO.COM under DOSBox, a DOS with its own memory manager and files but no
// IDE controller: the run with no drive, and the run with too little memory
// for the image buffer (LOADFIX holds 450 KB of it), give the console bytes and
// exit codes of kelvaro-emu's DOS edition.
#include <gtest/gtest.h>

#include "emu/run_scenario.h"
#include "emu/scenario/scenario_parser.h"
#include "tests/machines/machine_support.h"

namespace kelvaro::machines {
namespace {

struct DosBoxRun {
  int exit_code = -1;
  std::string console;  // as the program gave it, CR LF back to LF
  bool text_mode = false;
};

// Runs KELVARO.COM in DOSBox after the `before` command, its output
// redirected to a file; DOSBox's own exit status is always 0, so the
// errorlevel is written to a file as well.
DosBoxRun RunInDosBox(const std::string& name, const std::string& before = "") {
  const std::filesystem::path folder = ScratchFolder(name);
  std::filesystem::create_directories(folder / "c");
  std::filesystem::create_directories(folder / "home");
  WriteFile(folder / "c" / "KELVARO.COM", ComBytes());
  std::string conf = "[sdl]\noutput=surface\n[cpu]\ncore=normal\ncycles=fixed 20000\n[autoexec]\n";
  conf += "mount c \"" + (folder / "c").string() + "\"\nc:\n";
  if (!before.empty()) conf += before + "\n";
  conf += "KELVARO.COM > OUT.TXT\n";
  for (int n = 0; n < 3; ++n) {
    conf += "IF ERRORLEVEL " + std::to_string(n) + " IF NOT ERRORLEVEL " + std::to_string(n + 1) +
            " ECHO " + std::to_string(n) + ">> RC.TXT\n";
  }
  conf += "exit\n";
  WriteFile(folder / "dosbox.conf", conf);
  const int status =
      RunCommand("env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME='" +
                     (folder / "home").string() + "' dosbox -conf dosbox.conf -noconsole",
                 folder, 60);
  DosBoxRun run;
  if (status != 0) return run;
  const std::string rc = ReadFile(folder / "c" / "RC.TXT");
  if (!rc.empty()) run.exit_code = rc[0] - '0';
  run.console = FromTextMode(ReadFile(folder / "c" / "OUT.TXT"), run.text_mode);
  return run;
}

emu::RunRecord Emulated(const std::string& json) {
  return emu::RunScenario(emu::ParseScenario(json, "."));
}

TEST(DosBox, NoDriveAsKelvaroEmu) {
  const DosBoxRun run = RunInDosBox("dosbox-no-drive");
  const emu::RunRecord want = Emulated(R"({"os":"dos"})");
  EXPECT_EQ(run.exit_code, want.exit_code);
  EXPECT_EQ(run.console, want.console);
  EXPECT_TRUE(run.text_mode);
}

TEST(DosBox, TooLittleMemoryAsKelvaroEmu) {
  const DosBoxRun run = RunInDosBox("dosbox-alloc-fails", "LOADFIX -450");
  const emu::RunRecord want = Emulated(R"({"os":"dos","dos":{"alloc_fails":true}})");
  EXPECT_EQ(run.exit_code, want.exit_code);
  EXPECT_EQ(run.console, want.console);
  EXPECT_TRUE(run.text_mode);
}

}  // namespace
}  // namespace kelvaro::machines
