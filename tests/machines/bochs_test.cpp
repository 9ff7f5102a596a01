// KELVARO.COM on Bochs, booted from the project's loader. Bochs checks the
// segment limits of real mode, so it shows what no other emulator here can:
// the program reaches the far end of its 256 KB buffer only through big real
// mode. With the entry to big real mode taken out, the start-up check of the
// buffer's last bytes says so and the program ends before touching the timer.
// Bochs's own ATAPI CD-ROMs sit at all four positions.
#include <gtest/gtest.h>

#include "emu/run_scenario.h"
#include "emu/scenario/scenario_parser.h"
#include "tests/machines/machine_support.h"

namespace kelvaro::machines {
namespace {

BootedRun RunInBochs(const std::string& name, const std::string& com) {
  const std::filesystem::path folder = ScratchFolder(name);
  WriteFile(folder / "floppy.img", BootFloppy(com));
  std::string rc =
      "megs: 16\n"
      "romimage: file=/usr/share/bochs/BIOS-bochs-latest\n"
      "vgaromimage: file=/usr/share/vgabios/vgabios.bin\n"
      "floppya: 1_44=floppy.img, status=inserted\n"
      "boot: floppy\n"
      "ata0: enabled=1, ioaddr1=0x1f0, ioaddr2=0x3f0, irq=14\n"
      "ata1: enabled=1, ioaddr1=0x170, ioaddr2=0x370, irq=15\n"
      "clock: sync=none, time0=1\n"
      "port_e9_hack: enabled=1\n"
      "display_library: term\n"
      "log: bochs.log\n"
      "panic: action=fatal\n";
  for (const char* at : {"ata0-master", "ata0-slave", "ata1-master", "ata1-slave"}) {
    rc += std::string(at) + ": type=cdrom, path=none, status=ejected\n";
  }
  WriteFile(folder / "bochsrc", rc);
  WriteFile(folder / "continue", "c\n");
  // Bochs's terminal display needs a terminal: `script` gives it one, raw, so
  // that port E9h's bytes arrive unchanged on its output.
  RunCommand(
      "env TERM=xterm script -qfec \"stty -onlcr; bochs -q -f bochsrc -rc continue "
      "2>/dev/null >console.log\" /dev/null",
      folder, 60);
  return FromDebugConsole(ReadFile(folder / "console.log"));
}

TEST(Bochs, TheBufferIsReachedThroughBigRealMode) {
  const BootedRun run = RunInBochs("bochs-big-real-mode", ComBytes());
  const emu::RunRecord want = emu::RunScenario(emu::ParseScenario(R"({"os":"dos"})", "."));
  EXPECT_EQ(run.exit_code, want.exit_code) << run.raw;
  EXPECT_EQ(run.console, want.console);
  EXPECT_TRUE(run.text_mode);
}

TEST(Bochs, WithoutBigRealModeTheStartUpCheckRefusesTheBuffer) {
  const BootedRun run =
      RunInBochs("bochs-no-big-real-mode", ComWithoutFunction("kelvaro_enter_big_real_mode"));
  EXPECT_EQ(run.console,
            "\n/// Kelvaro Ver2.33H\n"
            "\nThe memory above 64 KB cannot be reached: big real mode did not start."
            "\nBuffer Allocate Error !")
      << run.raw;
  const emu::RunRecord refused =
      emu::RunScenario(emu::ParseScenario(R"({"os":"dos","dos":{"alloc_fails":true}})", "."));
  EXPECT_EQ(run.exit_code, refused.exit_code);
}

}  // namespace
}  // namespace kelvaro::machines
