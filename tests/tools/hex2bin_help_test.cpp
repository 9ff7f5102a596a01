// kelvaro-hex2bin explains itself: what SIZE means and what its exit statuses
// say, on standard output with status 0, and the version it shares with the
// updater.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// The tool's exit status, and all it wrote on standard output.
struct Output {
  int status;
  std::string out;
};

// Runs the tool through the shell with standard error thrown away, so the output holds standard
// output alone, read through the pipe to its end before the status is taken.
Output RunHex2Bin(const std::string& args) {
  const std::string command = std::string(KELVARO_HEX2BIN_PATH) + " " + args + " 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  std::array<char, 4096> buffer{};
  std::size_t got = 0;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0)
    out.append(buffer.data(), got);
  // The pipe is released from the unique_ptr before pclose, so it is closed once; the wait status
  // becomes the exit code, or -1 when the tool did not exit normally.
  const int raw = pclose(pipe.release());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, out};
}

TEST(KelvaroHex2Bin, HelpExplainsSizeAndTheExitStatuses) {
  const Output r = RunHex2Bin("--help");
  EXPECT_EQ(r.status, 0);
  for (const char* part : {"SIZE", "fw_size", "0x200000", "FFh", "type 04", "Exit status: 0"}) {
    EXPECT_NE(r.out.find(part), std::string::npos) << part;
  }
}

TEST(KelvaroHex2Bin, VersionIsTheUpdatersVersion) {
  const Output r = RunHex2Bin("--version");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "kelvaro-hex2bin 2.33H\n");
}

// Two bare arguments are a wrong use: status 2, and nothing at all on standard output, since
// anything written to standard error is discarded by RunHex2Bin.
TEST(KelvaroHex2Bin, WrongArgumentsPointToHelp) {
  const Output r = RunHex2Bin("one two");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
}

}  // namespace
