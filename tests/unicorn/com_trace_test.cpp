// The real KELVARO.COM's command trace (/T FILE), written through DOS: the
// same bytes as the DOS edition writes in kelvaro-emu, and replayed there to
// the same console; one byte edited stops the replay at that command.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "emu/replay/command_trace_file.h"
#include "emu/replay/replay_state.h"
#include "emu/report/byte_text.h"
#include "emu/run_scenario.h"
#include "emu/scenario/scenario_parser.h"
#include "release/release_facts.h"
#include "tests/support/small_updates.h"
#include "tests/unicorn/com_run.h"

namespace kelvaro::unicorn {
namespace {

namespace fs = std::filesystem;

const ComPrograms kPrograms{KELVARO_COM_PATH, KELDEF_COM_PATH, KELCHECK_COM_PATH};

// The small DVD-RW release (two pieces of 32 KiB, each hashed into the
// trace), so that the CPU emulator's run stays short.
std::string Scenario(const std::string& args) {
  return R"({"os":"dos",)" + args + test::kSmallDvdrwRelease + R"(,"drives":[{"at":"ide0"}]})";
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The test's current directory while it lives: a DOS command line holds at
// most 126 characters, too few for a file's full path in a deep build tree,
// so both programs are given the trace's bare name in this folder.
class InFolder {
 public:
  explicit InFolder(const fs::path& dir) : before_(fs::current_path()) { fs::current_path(dir); }
  ~InFolder() { fs::current_path(before_); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  fs::path before_;
};

TEST(ComTrace, TheRealProgramWritesTheEditionsTraceAndItReplays) {
  const fs::path dir = fs::path(KELVARO_UNICORN_RUNS) / "trace";
  fs::create_directories(dir);
  const InFolder in_dir(dir);
  const fs::path real_path = "real.trc";
  const fs::path emulated_path = "emulated.trc";
  fs::remove(real_path);
  fs::remove(emulated_path);

  const emu::RunRecord real =
      RunCom(emu::ParseScenario(Scenario(R"("args":["/T",")" + real_path.string() + "\"],"), "."),
             kPrograms);
  const emu::RunRecord emulated = emu::RunScenario(
      emu::ParseScenario(Scenario(R"("args":["/T",")" + emulated_path.string() + "\"],"), "."));
  ASSERT_FALSE(real.aborted) << *real.aborted;
  EXPECT_EQ(real.exit_code, 0);
  EXPECT_EQ(real.console, emulated.console);
  const std::string text = ReadAll(real_path);
  EXPECT_EQ(text, ReadAll(emulated_path));  // long data hashed in 16-bit code alike

  const emu::CommandTraceFile trace = emu::ReadCommandTrace(real_path.string());
  EXPECT_EQ(trace.edition, "dos");
  std::size_t kernel_switch = 0;
  for (std::size_t i = 0; i < trace.commands.size(); ++i) {
    const auto& c = trace.commands[i].cdb;
    if (emu::HexOf(std::string(c.begin(), c.end())).rfind("3b04ff", 0) == 0) kernel_switch = i;
  }
  ASSERT_NE(kernel_switch, 0u);

  for (const bool edit : {false, true}) {
    emu::CommandTraceFile recorded = trace;
    if (edit) (*recorded.commands[kernel_switch].data)[0x10] ^= 0x01;
    emu::ReplayState state(recorded);
    const emu::RunRecord replayed =
        emu::RunScenario(emu::ParseScenario(Scenario(""), "."), state.Factory());
    if (!edit) {
      EXPECT_FALSE(state.difference().has_value());
      EXPECT_EQ(state.left_over(), 0u);
      EXPECT_EQ(replayed.console, real.console);
    } else {
      ASSERT_TRUE(state.difference().has_value());
      EXPECT_EQ(state.difference()->index, kernel_switch);
      EXPECT_EQ(state.difference()->field, "data");
    }
  }
}

}  // namespace
}  // namespace kelvaro::unicorn
