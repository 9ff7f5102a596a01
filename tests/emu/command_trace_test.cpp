// The command trace of every edition (the Linux binary, kelvaro.exe on the
// pass-through and on ASPI, the DOS program), and its replay in kelvaro-emu:
// every command in the trace, the run unchanged by it, the replay to the same
// console, and the first edited command found.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/trace/command_trace.h"
#include "emu/replay/command_trace_file.h"
#include "emu/replay/replay_state.h"
#include "emu/report/byte_text.h"
#include "emu/run_scenario.h"
#include "emu/scenario/scenario_parser.h"
#include "release/release_facts.h"
#include "tests/support/emu_run.h"
#include "tests/support/record_queries.h"

namespace kelvaro {
namespace {

namespace fs = std::filesystem;

struct Edition {
  const char* name;
  const char* edition;  // as the trace names it
  const char* os;
  const char* at;
  const char* args;     // besides the trace option
  const char* option;   // the trace option
  const char* more;     // more of the scenario
  const char* newline;  // what the console's lines begin with
  int not_sent;         // enumeration probes where no drive is
};

constexpr Edition kEditions[] = {
    {"linux", "linux", "linux", "/dev/sr0", R"("--yes",)", "--trace", "", "\r\n", 0},
    {"win32", "win32", "winxp", "D:", "", "--trace", "", "\r\n", 0},
    // Target 0 of the IDE adapter is probed and empty.
    {"aspi", "win32", "win98", "ha0:t1", "", "--trace", R"("aspi":{"adapters":["ESDI_506"]},)",
     "\r\n", 1},
    // Positions 1 to 3 are probed and empty; no question is asked.
    {"dos", "dos", "dos", "ide0", "", "/T", "", "\n", 3}};

std::string Scenario(const Edition& e, const std::string& trace, const std::string& drive = "") {
  const std::string args = trace.empty() ? ""
                                         : std::string(R"("args":[)") + e.args + "\"" + e.option +
                                               R"(",")" + trace + "\"],";
  const std::string linux_yes =
      trace.empty() && std::string(e.os) == "linux" ? R"("args":["--yes"],)" : "";
  const std::string answers = std::string(e.os) == "dos" ? "" : R"("answers":[6],)";
  return std::string(R"({"os":")") + e.os + "\"," + e.more + args + linux_yes + answers +
         R"("files":{"@releaseFile":{"dvdrw_part":{}}},"drives":[{"at":")" + e.at + "\"" + drive +
         "}]}";
}

fs::path TracePath(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("kelvaro-trace-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir / name;
}

emu::RunRecord Replay(const std::string& scenario, const emu::CommandTraceFile& trace,
                      emu::ReplayState*& out, std::unique_ptr<emu::ReplayState>& keep) {
  keep = std::make_unique<emu::ReplayState>(trace);
  out = keep.get();
  return emu::RunScenario(emu::ParseScenario(scenario, "."), keep->Factory());
}

class CommandTrace : public ::testing::TestWithParam<Edition> {};

TEST_P(CommandTrace, HoldsEveryCommandAndReplaysToTheSameConsole) {
  const Edition& e = GetParam();
  const fs::path path = TracePath(std::string(e.name) + ".trace");
  const emu::RunRecord plain = test::RunJson(Scenario(e, ""));
  const emu::RunRecord traced = test::RunJson(Scenario(e, path.string()));

  // Tracing changes nothing a drive receives, nor the console.
  EXPECT_EQ(traced.exit_code, 0);
  EXPECT_EQ(traced.console, plain.console);
  ASSERT_EQ(traced.commands.size(), plain.commands.size());
  for (std::size_t i = 0; i < plain.commands.size(); ++i) {
    EXPECT_EQ(traced.commands[i].cdb, plain.commands[i].cdb);
    EXPECT_EQ(traced.commands[i].data, plain.commands[i].data);
  }
  EXPECT_EQ(traced.drives[0].normal_sha256, plain.drives[0].normal_sha256);

  const emu::CommandTraceFile trace = emu::ReadCommandTrace(path.string());
  EXPECT_EQ(trace.edition, e.edition);
  ASSERT_TRUE(trace.exit_code.has_value());
  EXPECT_EQ(*trace.exit_code, 0);
  // Probes no drive took are in the trace, with no data and no time; the
  // drives' log has only what they received.
  std::vector<emu::TraceEntry> received;
  int not_sent = 0;
  for (std::size_t i = 0; i < trace.commands.size(); ++i) {
    const emu::TraceEntry& t = trace.commands[i];
    EXPECT_EQ(t.index, i);
    if (t.status != "not-sent") {
      received.push_back(t);
      continue;
    }
    ++not_sent;
    EXPECT_FALSE(t.data.has_value() || t.data_sha256.has_value() || t.duration_ms.has_value());
  }
  EXPECT_EQ(not_sent, e.not_sent);
  ASSERT_EQ(received.size(), traced.commands.size());
  int hashed = 0;
  for (std::size_t i = 0; i < received.size(); ++i) {
    const emu::TraceEntry& t = received[i];
    EXPECT_EQ(t.at, e.at);
    EXPECT_EQ(t.cdb, traced.commands[i].cdb);
    EXPECT_EQ(t.dir, traced.commands[i].dir);
    EXPECT_EQ(t.timeout_ms, traced.commands[i].timeout_ms);
    EXPECT_EQ(t.status, traced.commands[i].status);
    if (t.dir != "none") {
      EXPECT_NE(t.data.has_value(), t.data_sha256.has_value());
    }
    if (t.length > 256) {
      ++hashed;
    } else if (t.dir == "out") {
      EXPECT_EQ(*t.data, traced.commands[i].data);  // the parameter blocks
    }
  }
  EXPECT_EQ(hashed, 64);  // the 32 KiB pieces of the normal part

  emu::ReplayState* state = nullptr;
  std::unique_ptr<emu::ReplayState> keep;
  const emu::RunRecord replayed = Replay(Scenario(e, ""), trace, state, keep);
  EXPECT_FALSE(state->difference().has_value());
  EXPECT_EQ(state->left_over(), 0u);
  EXPECT_EQ(replayed.console, traced.console);
  EXPECT_EQ(replayed.exit_code, 0);
}

TEST_P(CommandTrace, AReplayStopsAtTheFirstEditedCommand) {
  const Edition& e = GetParam();
  const fs::path path = TracePath(std::string(e.name) + "-edit.trace");
  test::RunJson(Scenario(e, path.string()));
  const emu::CommandTraceFile trace = emu::ReadCommandTrace(path.string());

  // One byte of the CDB of the 10th piece; one byte of the kernel switch's
  // parameter block.
  std::size_t piece = 0, kernel_switch = 0, pieces = 0;
  for (std::size_t i = 0; i < trace.commands.size(); ++i) {
    const auto& c = trace.commands[i].cdb;
    const std::string cdb = emu::HexOf(std::string(c.begin(), c.end()));
    if (cdb.rfind("3b07f0", 0) == 0 && ++pieces == 10) piece = i;
    if (cdb.rfind("3b04ff", 0) == 0) kernel_switch = i;
  }
  ASSERT_NE(piece, 0u);
  ASSERT_NE(kernel_switch, 0u);

  struct Edit {
    std::size_t index;
    const char* field;
  };
  for (const Edit& edit : {Edit{piece, "cdb"}, Edit{kernel_switch, "data"}}) {
    emu::CommandTraceFile edited = trace;
    if (std::string(edit.field) == "cdb") {
      edited.commands[edit.index].cdb[5] ^= 0x01;
    } else {
      (*edited.commands[edit.index].data)[0x10] ^= 0x01;
    }
    emu::ReplayState* state = nullptr;
    std::unique_ptr<emu::ReplayState> keep;
    const emu::RunRecord r = Replay(Scenario(e, ""), edited, state, keep);
    ASSERT_TRUE(state->difference().has_value()) << edit.field;
    EXPECT_EQ(state->difference()->index, edit.index);
    EXPECT_EQ(state->difference()->field, edit.field);
    // The drive answered nothing after the difference: no new firmware.
    EXPECT_NE(r.drives[0].revision, release::kVersion);
  }
}

TEST_P(CommandTrace, ThatCannotBeWrittenIsSaidOnceAndTheUpdateGoesOn) {
  const Edition& e = GetParam();
  const emu::RunRecord r = test::RunJson(Scenario(e, "/nonexistent-dir/kelvaro.trace"));
  EXPECT_EQ(test::Count(test::Shown(r),
                        std::string(e.newline) +
                            "The command trace could not be written to "
                            "/nonexistent-dir/kelvaro.trace; the run goes on without it."),
            1);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.drives[0].revision, release::kVersion);
}

// A mistyped name never empties a file that is not a trace (under DOS the
// release's own part file, which the program sees in its directory), while
// an earlier trace is written over as a rerun expects.
TEST_P(CommandTrace, NeverEmptiesAFileThatIsNotATrace) {
  const Edition& e = GetParam();
  const bool dos = std::string(e.os) == "dos";
  const fs::path other = TracePath(std::string(e.name) + "-notes.txt");
  { std::ofstream(other, std::ios::binary) << "keep me"; }
  const std::string target = dos ? release::kFile : other.string();
  const emu::RunRecord r = test::RunJson(Scenario(e, target));
  EXPECT_EQ(test::Count(test::Shown(r), std::string(e.newline) +
                                            "The command trace was not written: " + target +
                                            " holds something else; the run goes on without it."),
            1);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.drives[0].revision, release::kVersion);
  if (dos) {
    EXPECT_FALSE(fs::exists(target));  // nothing made on the host either
    return;
  }
  std::ifstream kept(other, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");

  const fs::path earlier = TracePath(std::string(e.name) + "-earlier.trace");
  { std::ofstream(earlier, std::ios::binary) << kTraceMark << ",\"edition\":\"old\"}\n"; }
  test::RunJson(Scenario(e, earlier.string()));
  EXPECT_GT(fs::file_size(earlier), 1000u);  // this run's trace
}

// ASPI requests whose end is learnt late or never: the posted re-flash of a
// DVD-ROM drive on Windows 98, polled to its end, given up by the program
// (aborted) or by the manager (timeout), and a waited-for DVD-RW piece
// whose wait ran out. Each reads as the program saw it, and replays so.
struct AspiEnd {
  const char* name;
  bool dvdrom;
  const char* drive;  // more of the drive
  const char* cdb;    // the request's CDB starts so
  const char* status;
};

constexpr AspiEnd kAspiEnds[] = {
    {"PostedReflash", true, "", "3b0142", "good"},
    {"PostedReflashGivenUp", true, R"(,"reflash_ms":400000)", "3b0142", "aborted"},
    {"PostedReflashTimedOut", true, R"(,"faults":[{"cdb":"3b0142","reply":"timeout"}])", "3b0142",
     "timeout"},
    {"WaitedPieceTimedOut", false,
     R"(,"faults":[{"cdb":"3b07f0","offset":65536,"reply":"timeout"}])", "3b07f0010000",
     "timeout"}};

std::string AspiScenario(const AspiEnd& c, const std::string& trace) {
  const std::string args = trace.empty() ? "" : R"("args":["--trace",")" + trace + "\"],";
  const std::string head =
      R"({"os":"win98","aspi":{"adapters":["ESDI_506"]},"answers":[6],)" + args;
  if (!c.dvdrom) {
    return head + R"("files":{"@releaseFile":{"dvdrw_part":{}}},"drives":[{"at":"ha0:t1")" +
           c.drive + "}]}";
  }
  const auto image = [](const char* kind, int seed, const char* revision) {
    return std::string(R"({")") + kind + R"(":{"size":131072,"seed":)" + std::to_string(seed) +
           R"(,"fields":{"0x1000":"QUORLEN QRR-814 ","0x1010":"CPU-A1\u0000\u0000\u0000\u0000)"
           R"(\u0000\u0000\u0000\u0000\u0000\u0000","0x2000":")" +
           revision + R"("}}})";
  };
  return head +
         R"("definition":[{"file":"FIRM.HEX","vendor":"QUORLEN ","product":"DVD-ROM QRR-814 ",)"
         R"("enter_key":"QUORLEN QRR-814 ","revision":"1.07","ref_cpu":"CPU-A1","model":3,)"
         R"("fw_size":"0x20000"}],"files":{"FIRM.HEX":)" +
         image("hex_of", 5, "1.07") + R"(,"OLD.BIN":)" + image("bin_of", 9, "1.06") +
         R"(},"drives":[{"at":"ha0:t0","kind":"dvdrom","product":"DVD-ROM QRR-814",)"
         R"("revision":"1.06","rom":"OLD.BIN","rom_revision_offset":8192)" +
         c.drive + "}]}";
}

class AspiTrace : public ::testing::TestWithParam<AspiEnd> {};

TEST_P(AspiTrace, ReadsAsTheProgramSawTheEndAndReplays) {
  const AspiEnd& c = GetParam();
  const fs::path path = TracePath(std::string(c.name) + ".trace");
  const emu::RunRecord plain = test::RunJson(AspiScenario(c, ""));
  const emu::RunRecord traced = test::RunJson(AspiScenario(c, path.string()));
  EXPECT_EQ(traced.console, plain.console);
  EXPECT_EQ(traced.exit_code, plain.exit_code);
  ASSERT_EQ(traced.commands.size(), plain.commands.size());
  for (std::size_t i = 0; i < plain.commands.size(); ++i) {
    EXPECT_EQ(traced.commands[i].cdb, plain.commands[i].cdb);
  }

  const emu::CommandTraceFile trace = emu::ReadCommandTrace(path.string());
  std::vector<const emu::TraceEntry*> matching;
  for (const auto& t : trace.commands) {
    if (emu::HexOf(std::string(t.cdb.begin(), t.cdb.end())).rfind(c.cdb, 0) == 0) {
      matching.push_back(&t);
    }
  }
  ASSERT_EQ(matching.size(), 1u);
  EXPECT_EQ(matching[0]->status, c.status);
  EXPECT_TRUE(matching[0]->duration_ms.has_value());
  EXPECT_TRUE(matching[0]->sense.empty());

  emu::ReplayState* state = nullptr;
  std::unique_ptr<emu::ReplayState> keep;
  const emu::RunRecord replayed = Replay(AspiScenario(c, ""), trace, state, keep);
  EXPECT_FALSE(state->difference().has_value());
  EXPECT_EQ(state->left_over(), 0u);
  EXPECT_EQ(replayed.console, traced.console);
  EXPECT_EQ(replayed.exit_code, traced.exit_code);
}

INSTANTIATE_TEST_SUITE_P(Requests, AspiTrace, ::testing::ValuesIn(kAspiEnds),
                         [](const auto& p) { return std::string(p.param.name); });

INSTANTIATE_TEST_SUITE_P(Editions, CommandTrace, ::testing::ValuesIn(kEditions),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kelvaro
