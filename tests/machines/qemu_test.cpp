// KELVARO.COM on QEMU (TCG, with a virtual instruction clock), booted from the
// project's loader, against QEMU's own IDE controller and ATAPI CD-ROMs, which
// no one here wrote: at every present position the program sends INQUIRY and
// the drive-information probe, at no empty position does any packet arrive,
// no drive is a target, and the program ends as kelvaro-emu's DOS edition
// does with no target.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "emu/run_scenario.h"
#include "emu/scenario/scenario_parser.h"
#include "tests/machines/machine_support.h"

namespace kelvaro::machines {
namespace {

constexpr char kInquiry[] = "120000006000000000000000";
constexpr char kInformationProbe[] = "3c02f1000000000030000000";

struct QemuRun {
  int status = -1;  // QEMU's exit status: (the program's code << 1) | 1
  BootedRun program;
  std::map<int, std::vector<std::string>> packets;  // IDE position -> packets, as hex
};

// The packets each position received, from QEMU's IDE trace: the drive/head
// register picks the unit on each channel, the PACKET command names the
// channel, and the packet follows. (Plain searches: an empty position's
// polls make the trace long.)
std::map<int, std::vector<std::string>> PacketsByPosition(const std::string& trace) {
  std::map<int, std::vector<std::string>> packets;
  int unit[2] = {0, 0};
  int channel = -1;
  std::istringstream lines(trace);
  std::string line;
  while (std::getline(lines, line)) {
    for (int c = 0; c < 2; ++c) {
      const std::string select =
          c == 0 ? "@ 0x1f6 (Device/Head); val 0x" : "@ 0x176 (Device/Head); val 0x";
      const std::string command =
          c == 0 ? "@ 0x1f7 (Command); val 0xa0" : "@ 0x177 (Command); val 0xa0";
      if (const std::size_t at = line.find(select); at != std::string::npos) {
        unit[c] = (std::stoi(line.substr(at + select.size(), 2), nullptr, 16) & 0x10) != 0 ? 1 : 0;
      } else if (line.find(command) != std::string::npos) {
        channel = c;
      }
    }
    const std::string packet = "packet: ";
    if (line.rfind("ide_atapi_cmd_packet", 0) == 0 && channel >= 0) {
      std::string hex = line.substr(line.find(packet) + packet.size());
      std::erase(hex, ' ');
      packets[channel * 2 + unit[channel]].push_back(hex);
    }
  }
  return packets;
}

QemuRun RunInQemu(const std::string& name, const std::set<int>& cdroms) {
  const std::filesystem::path folder = ScratchFolder(name);
  WriteFile(folder / "floppy.img", BootFloppy(ComBytes()));
  std::string command =
      "qemu-system-i386 -display none -no-reboot -nodefaults -icount shift=4,sleep=off "
      "-rtc clock=vm -drive if=floppy,file=floppy.img,format=raw -boot a "
      "-device isa-debug-exit,iobase=0xf4,iosize=0x04 -debugcon file:console.log "
      "-global isa-debugcon.iobase=0xe9 -trace ide_ioport_write -trace ide_atapi_cmd_packet "
      "-D trace.log";
  for (int position : cdroms) {
    const std::string id = "cd" + std::to_string(position);
    command += " -drive if=none,id=" + id + ",media=cdrom -device ide-cd,drive=" + id +
               ",bus=ide." + std::to_string(position / 2) + ",unit=" + std::to_string(position % 2);
  }
  QemuRun run;
  run.status = RunCommand(command, folder, 60);
  run.program = FromDebugConsole(ReadFile(folder / "console.log"));
  run.packets = PacketsByPosition(ReadFile(folder / "trace.log"));
  return run;
}

// The packets the program sent (the BIOS's own probe at power-on sends only
// TEST UNIT READY and REQUEST SENSE, which the program does not send here).
std::vector<std::string> ProgramPackets(const std::vector<std::string>& packets) {
  std::vector<std::string> out;
  for (const std::string& p : packets) {
    if (p.rfind("00", 0) != 0 && p.rfind("03", 0) != 0) out.push_back(p);
  }
  return out;
}

void ExpectNoTarget(const QemuRun& run, const std::set<int>& cdroms) {
  const emu::RunRecord want = emu::RunScenario(emu::ParseScenario(R"({"os":"dos"})", "."));
  EXPECT_EQ(run.status, want.exit_code * 2 + 1) << run.program.raw;
  EXPECT_EQ(run.program.exit_code, want.exit_code);
  EXPECT_EQ(run.program.console, want.console);
  EXPECT_TRUE(run.program.text_mode);
  for (int position = 0; position < 4; ++position) {
    const auto found = run.packets.find(position);
    if (cdroms.count(position) != 0) {
      ASSERT_NE(found, run.packets.end()) << "position " << position;
      EXPECT_EQ(ProgramPackets(found->second),
                (std::vector<std::string>{kInquiry, kInformationProbe}))
          << "position " << position;
    } else {
      EXPECT_EQ(found, run.packets.end()) << "a packet reached the empty position " << position;
    }
  }
}

TEST(Qemu, CdRomsAtAllFourPositionsAreAskedAndLeftAlone) {
  const std::set<int> cdroms = {0, 1, 2, 3};
  ExpectNoTarget(RunInQemu("qemu-four", cdroms), cdroms);
}

TEST(Qemu, EmptyPositionsGetNoPacket) {
  // An empty primary master with its slave present, and an empty secondary
  // slave beside its master.
  const std::set<int> cdroms = {1, 2};
  ExpectNoTarget(RunInQemu("qemu-two", cdroms), cdroms);
}

}  // namespace
}  // namespace kelvaro::machines
