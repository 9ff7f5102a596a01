/*
 * Picks one of three programs from the scenario: KELCHECK.COM for release files, KELDEF.COM with a
 * definition file built from the scenario's rows, or else KELVARO.COM. It then runs that program
 * in a DosMachine on an EmulatedPc, and the two share one VirtualClock and one RunRecord. After
 * the run, the record is filled from the machine: the console with CR LF folded to LF, how the run
 * ended, whether vector 8 was restored, the far-memory peak and the blocks still held, the drive
 * states and the virtual time. The NAME.SYM and NAME.STK files beside the program give the timeout
 * variable's offset and the stack bound.
 */
#include "tests/unicorn/com_run.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "core/definition/definition.h"
#include "core/definition/definition_override.h"
#include "dos/com/definition_tables.h"
#include "emu/drive_set.h"
#include "emu/pc/emulated_pc.h"
#include "emu/virtual_clock.h"
#include "tests/unicorn/dos_machine.h"

namespace kelvaro::unicorn {
namespace {

std::vector<std::uint8_t> ReadProgram(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SetUpError("cannot read " + path);
  // The whole file, byte for byte; an empty file gives an empty program.
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Where a symbol of the program is: from the symbol file its build writes
// beside it (NAME.SYM, nm's lines "address type name").
std::uint16_t SymbolOffset(const std::string& com_path, const std::string& symbol) {
  // Drops the last four characters, the ".COM", so "out/KELVARO.COM" gives "out/KELVARO.SYM".
  const std::string path = com_path.substr(0, com_path.size() - 4) + ".SYM";
  std::ifstream in(path);
  std::string address, type, name;
  // A file that cannot be opened reads nothing, so it ends in the same SetUpError as a missing
  // symbol.
  while (in >> address >> type >> name) {
    // The first line with that name wins, and its address is hex: "00001234" gives 0x1234, with
    // only the low 16 bits kept.
    if (name == symbol) return static_cast<std::uint16_t>(std::stoul(address, nullptr, 16));
  }
  throw SetUpError("no " + symbol + " in " + path);
}

// The deepest calls from the program's main, as its stack check wrote them
// beside it (NAME.STK: "KelvaroComMain: N bytes ...").
std::uint32_t MainStackBound(const std::string& com_path) {
  const std::string path = com_path.substr(0, com_path.size() - 4) + ".STK";
  std::ifstream in(path);
  std::string root, bytes;
  // Only the first two words are read: the root must be exactly "KelvaroComMain:", and the next
  // word is the decimal byte count.
  if (!(in >> root >> bytes) || root != "KelvaroComMain:") {
    throw SetUpError("no stack bound in " + path);
  }
  return static_cast<std::uint32_t>(std::stoul(bytes));
}

// The frame an interrupt pushes (flags, CS, IP) on the stack it arrives on.
constexpr std::uint32_t kInterruptFrame = 6;

// The definition tables as the host fills them from the scenario's rows: the
// bytes KELDEF.COM reads into its own tables.
std::vector<std::uint8_t> DefinitionFile(const std::vector<DefRow>& rows) {
  // The override must be in place before SetDefData fills the tables; it is cleared and the
  // definition reset afterwards, so the rows are in effect only for this fill.
  SetDefinitionOverride(&rows);
  SetDefData();
  std::vector<std::uint8_t> bytes;
  // The tables are appended in the order ForEachDefinitionTable visits them, each as its raw bytes
  // with nothing between.
  dos::com::ForEachDefinitionTable([&bytes](void* table, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(table);
    bytes.insert(bytes.end(), p, p + size);
  });
  SetDefinitionOverride(nullptr);
  ResetDefinition();
  return bytes;
}

}  // namespace

emu::RunRecord RunCom(const emu::Scenario& scenario, const ComPrograms& programs,
                      const DosEvents& events, bool skip_polling, ComStack* stack) {
  if (!scenario.os.dos) throw SetUpError("the scenario's \"os\" is not \"dos\"");
  std::string extra_name;
  std::vector<std::uint8_t> extra_bytes;
  std::vector<std::uint8_t> program;
  // The same choice as the branches below, kept as a path because the .SYM and .STK files are
  // looked up beside the chosen program.
  const std::string& path = scenario.release_files ? programs.kelcheck_com
                            : scenario.definition  ? programs.keldef_com
                                                   : programs.kelvaro_com;
  if (scenario.release_files) {
    program = ReadProgram(programs.kelcheck_com);
  } else if (scenario.definition) {
    program = ReadProgram(programs.keldef_com);
    extra_name = dos::com::kDefinitionFileName;
    // Only KELDEF.COM gets an extra file; a DOS open of this name is then served from these bytes,
    // not from the host.
    extra_bytes = DefinitionFile(*scenario.definition);
  } else {
    program = ReadProgram(programs.kelvaro_com);
  }

  emu::RunRecord record;
  record.codepage = scenario.codepage;
  emu::VirtualClock clock;
  emu::DriveSet drives(scenario, clock, record);
  emu::EmulatedPc pc(scenario, clock, record, drives);
  DosMachine machine(scenario, pc, record, program, extra_name, extra_bytes, events);
  // The PC is given the machine's hash of registers and stack as the program's state.
  if (skip_polling) pc.set_skip_polling([&machine] { return machine.ProgramState(); });
  // Must come before Run, so the guest's timeout variable can be read while the program runs.
  machine.WatchTimeout(SymbolOffset(path, "_ZN7kelvaro3dos11gCmdTimeoutE"));
  try {
    record.exit_code = machine.Run();
  } catch (const emu::PcAbort& e) {
    // A PcAbort (a recorded failure, the real-time limit, a halt with IF clear) gives exit code -1
    // with its message.
    record.exit_code = -1;
    record.aborted = e.what();
  }
  pc.Finish();
  record.console = machine.ProgramConsole();
  // Each later reason fills `aborted` only if it is still empty, so a PcAbort comes first, then
  // DOS's own ending, then the line-feed check.
  if (!machine.ended_by_dos().empty() && !record.aborted) record.aborted = machine.ended_by_dos();
  if (!machine.ConsoleInTextMode() && !record.aborted) {
    record.aborted = "the program wrote a line feed without its carriage return";
  }
  if (stack != nullptr) {
    stack->written = machine.StackWritten(SymbolOffset(path, "__image_end"));
    // A NAME.STK that says 200 bytes gives a bound of 206: the deepest calls plus the flags, CS
    // and IP a tick pushes.
    stack->bound = MainStackBound(path) + kInterruptFrame;
  }
  record.pc->int8_restored = machine.Int8Restored();
  record.pc->far_alloc_peak = machine.PeakBlockBytes();
  record.memory_blocks_at_exit = machine.BlocksHeld();
  record.drives = drives.States();
  record.virtual_ms = clock.now();
  return record;
}

}  // namespace kelvaro::unicorn
