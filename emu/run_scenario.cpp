#include "emu/run_scenario.h"

#include <cstdio>
#include <vector>

#include "core/definition/definition.h"
#include "core/definition/definition_override.h"
#include "core/definition/release_files.h"
#include "core/trace/sha256.h"
#include "dos/atapi_transport.h"
#include "dos/dos_edition.h"
#include "emu/dos_poll_state.h"
#include "emu/drive_set.h"
#include "emu/linux/emulated_linux.h"
#include "emu/pc/emulated_pc.h"
#include "emu/report/text_decoding.h"
#include "emu/virtual_clock.h"
#include "emu/windows/emulated_windows.h"
#include "linux/linux_edition.h"
#include "linux/options.h"
#include "win32/win32_edition.h"

namespace kelvaro::emu {
namespace {

// The DOS edition in this process: its transport keeps the time-out of the
// command it carries out.
std::uint32_t DosCommandTimeout() {
  return dos::gCmdTimeout;
}

// Runs the DOS edition on this thread, its frames below this one's, and
// lets the PC pass the rounds of its polling loops.
[[gnu::noinline]] int RunDosHere(EmulatedPc& pc, const dos::DosOptions& options, bool pass_polls) {
  if (pass_polls) pc.set_skip_polling(DosPollState(pc, __builtin_frame_address(0)));
  return dos::RunDosProgram(pc, options);
}

// Keeps a scenario's definition in force for one run only.
class DefinitionOverride {
 public:
  explicit DefinitionOverride(const Scenario& s) {
    SetDefinitionOverride(s.definition ? &*s.definition : nullptr);
  }
  ~DefinitionOverride() { SetDefinitionOverride(nullptr); }
  DefinitionOverride(const DefinitionOverride&) = delete;
  DefinitionOverride& operator=(const DefinitionOverride&) = delete;
};

// Keeps a scenario's release files in force for one run only: the program
// checks what it sends against their sizes and digests.
class ReleaseFilesOverride {
 public:
  explicit ReleaseFilesOverride(const Scenario& s) {
    if (!s.release_files) return;
    for (const auto& [name, content] : *s.release_files) {
      ReleaseFile file{};
      std::snprintf(file.name, sizeof file.name, "%s", name.c_str());
      file.size = static_cast<std::uint32_t>(content.size());
      Sha256 sha;
      sha.Add(content.data(), content.size());
      sha.Finish(file.sha256);
      files_.push_back(file);
    }
    SetReleaseFiles(files_.data(), static_cast<int>(files_.size()));
  }
  ~ReleaseFilesOverride() { SetReleaseFiles(nullptr, 0); }
  ReleaseFilesOverride(const ReleaseFilesOverride&) = delete;
  ReleaseFilesOverride& operator=(const ReleaseFilesOverride&) = delete;

 private:
  std::vector<ReleaseFile> files_;
};

}  // namespace

RunRecord RunScenario(const Scenario& scenario, ConsoleListener* listener) {
  return RunScenario(scenario, MakeDrive, listener);
}

RunRecord RunScenario(const Scenario& scenario, const DriveFactory& make, ConsoleListener* listener,
                      bool pass_polls) {
  RunRecord record;
  record.codepage = scenario.codepage;
  VirtualClock clock;
  DefinitionOverride definition(scenario);
  ReleaseFilesOverride release_files(scenario);
  DriveSet drives(scenario, clock, record, make);
  record.drives_at_start = drives.States();

  if (scenario.os.is_linux) {
    // The scenario's args are the command line, as the program would get it.
    linux_edition::LinuxOptions options;
    linux_edition::ParseLinuxOptions(scenario.args, nullptr, options);
    options.device_dir = "/dev";
    record.codepage = kUtf8CodePage;
    EmulatedLinux os(scenario, clock, record, drives);
    os.set_listener(listener);
    try {
      record.exit_code = linux_edition::RunLinuxProgram(os, options);
    } catch (const ProgramEnded& e) {
      record.exit_code = e.exit_code();
      record.aborted = e.what();
    }
    record.handles_at_exit = os.open_descriptors();
  } else if (scenario.os.dos) {
    EmulatedPc pc(scenario, clock, record, drives);
    pc.set_listener(listener);
    SetProgramTimeoutSource(DosCommandTimeout);
    try {
      std::vector<const char*> words;
      for (const std::string& a : scenario.args) words.push_back(a.c_str());
      dos::DosOptions options;
      dos::ReadDosOptions(static_cast<int>(words.size()), words.data(), options);
      record.exit_code = RunDosHere(pc, options, pass_polls);
    } catch (const PcAbort& e) {
      record.exit_code = -1;
      record.aborted = e.what();
    }
    SetProgramTimeoutSource(nullptr);
    pc.Finish();
  } else {
    EmulatedWindows windows(scenario, clock, record, drives);
    windows.set_listener(listener);
    try {
      win32::Win32Options options;
      win32::ReadWin32Options(scenario.args, options);
      record.exit_code = win32::RunWin32Program(windows, options);
    } catch (const ProgramAbort& e) {
      record.exit_code = -1;
      record.aborted = e.what();
    } catch (const ProgramTerminated& e) {
      // The exit code as cmd.exe's %ERRORLEVEL% shows it: a signed number.
      record.exit_code = static_cast<int>(e.exit_code());
      record.aborted = e.what();
    }
    record.handles_at_exit = windows.open_handles();
    record.memory_blocks_at_exit = windows.held_memory_blocks();
    record.registry_keys_at_exit = windows.open_registry_keys();
    record.aspi_blocks_reused = windows.aspi_blocks_reused();
  }
  record.drives = drives.States();
  record.virtual_ms = clock.now();
  return record;
}

}  // namespace kelvaro::emu
