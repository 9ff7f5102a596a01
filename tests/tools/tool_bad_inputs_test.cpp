// kelvaro-emu and kelvaro-hex2bin given what a user may give them by
// mistake: each refusal is one line on standard error naming the file and
// why, a non-zero exit status, and no file written, changed or left behind.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// One mistaken use of a tool: setup runs first and must succeed, then command must end with status
// and leave exactly err on standard error, with the work folder unchanged.
struct Case {
  const char* name;
  const char* setup;  // shell commands that make the case's files
  const char* command;
  int status;
  const char* err;  // standard error, whole
};

// The built tools' paths, fixed at compile time; Shell gives them to each command as $E and $H.
const std::string kEmu = KELVARO_EMU_PATH;
const std::string kHex2Bin = KELVARO_HEX2BIN_PATH;

// The files of a folder and their bytes.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  // Keys are full paths under the folder, so two snapshots of the same folder compare path by
  // path. Anything that is not a regular file is recorded by a marker, so a folder made or removed
  // still shows as a difference.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) {
      files[entry.path().string()] = "(folder)";
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    files[entry.path().string()] = bytes.str();
  }
  return files;
}

// Reads a file whole as bytes; a file that cannot be opened gives an empty string.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A fresh folder for each case, where the tools run.
class ToolBadInputs : public testing::Test {
 protected:
  // The process id and the test's name make the folder unique to one test of one run, and anything
  // left there by an earlier run of the same name is removed first.
  void SetUp() override {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    folder_ = fs::path(testing::TempDir()) /
              ("kelvaro_bad_" + std::to_string(getpid()) + "_" + test->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "work");
  }
  // Owner permissions go back on work before removal, so a mode left on it cannot stop remove_all.
  // Errors are collected rather than thrown, so a failed cleanup never fails a test.
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(folder_ / "work", fs::perms::owner_all, ignored);
    fs::remove_all(folder_, ignored);
  }

  // The braces group every command, so one redirection sends all their standard error into the
  // stderr file, rewritten on each call, and drops standard output. That file lies beside work,
  // not in it, so snapshots never see it. The result is the last command's exit status, or -1 when
  // the shell did not exit normally.
  int Shell(const std::string& commands) {
    const std::string line = "cd '" + (folder_ / "work").string() + "' && E='" + kEmu + "' H='" +
                             kHex2Bin + "' && { " + commands + "; } 2>'" +
                             (folder_ / "stderr").string() + "' >/dev/null";
    const int raw = std::system(line.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }

  void Check(const Case& c) {
    SCOPED_TRACE(c.name);
    // Check runs many cases in one test, so work is emptied and remade for each case.
    fs::remove_all(folder_ / "work");
    fs::create_directories(folder_ / "work");
    // ASSERT only returns from Check, so after a failed setup the test's loop still goes on to its
    // next case.
    ASSERT_EQ(Shell(c.setup), 0) << "setup: " << c.setup;
    // Taken after setup, so the setup's files are the baseline: the command must keep the same
    // paths with the same bytes, such as a read-only r.json that must still hold "old".
    const auto before = Snapshot(folder_ / "work");
    EXPECT_EQ(Shell(c.command), c.status) << c.command;
    // The whole of standard error must match, one line with its newline; an extra line or a
    // missing newline fails.
    EXPECT_EQ(ReadText(folder_ / "stderr"), c.err);
    EXPECT_EQ(Snapshot(folder_ / "work"), before) << "a file was written, changed or left";
  }

  fs::path folder_;
};

// A scenario with no drive: the run is short and needs no file.
#define PLAIN "printf '{\"os\":\"winxp\"}' >s.json"
// A file-size limit of 1 KiB on what the tool writes, with the signal that
// would end it ignored, so the write fails as on a full disk.
#define SMALL_DISK "(trap '' XFSZ; ulimit -f 1; "

// The emulator exits 2 when it cannot read or accept a scenario and 4 when it cannot write the
// report. The limits are checked on what would be read or made, as with /dev/zero, which has no
// end.
TEST_F(ToolBadInputs, KelvaroEmuRefusesAndWritesNothing) {
  // In the cut-short cases, SMALL_DISK opens a subshell that the command closes. Exec makes the
  // tool that subshell, so the 1 KiB limit is the tool's and its exit status is the one Shell
  // sees.
  const Case cases[] = {
      {"scenario is a folder", "mkdir d", "$E d", 2,
       "kelvaro-emu: invalid scenario: cannot read the scenario file \"d\": is a directory\n"},
      {"scenario without end", ":", "$E /dev/zero", 2,
       "kelvaro-emu: invalid scenario: cannot read the scenario file \"/dev/zero\": is larger "
       "than 16 MiB\n"},
      {"scenario missing", ":", "$E none.json", 2,
       "kelvaro-emu: invalid scenario: cannot read the scenario file \"none.json\": No such file "
       "or directory\n"},
      {"file path is a folder", "mkdir d; printf '{\"files\":{\"A\":{\"path\":\"d\"}}}' >s.json",
       "$E s.json", 2,
       "kelvaro-emu: s.json: invalid scenario: field \"files.A.path\": cannot read \"./d\": is a "
       "directory\n"},
      {"file path without end", "printf '{\"files\":{\"A\":{\"path\":\"/dev/zero\"}}}' >s.json",
       "$E s.json", 2,
       "kelvaro-emu: s.json: invalid scenario: field \"files.A.path\": cannot read \"/dev/zero\": is "
       "larger than 64 MiB\n"},
      {"HEX text above the file limit",
       "printf '{\"files\":{\"A\":{\"hex_of\":{\"size\":\"0x4000000\"}}}}' >s.json", "$E s.json", 2,
       "kelvaro-emu: s.json: invalid scenario: field \"files.A.hex_of\": makes a HEX text of 188761101 "
       "bytes; a file may hold 64 MiB\n"},
      {"files together above their limit",
       "printf '{\"files\":{\"A\":{\"size\":\"0x4000000\"},\"B\":{\"size\":\"0x4000000\"},"
       "\"C\":{\"size\":\"0x4000000\"},\"D\":{\"size\":\"0x3FFFFFF\"}},"
       "\"drives\":[{\"at\":\"D:\",\"kind\":\"dvdrom\",\"rom_size\":2}]}' >s.json",
       "$E s.json", 2,
       "kelvaro-emu: s.json: invalid scenario: field \"drives[0]\": the scenario's files and drive ROMs "
       "together would exceed 256 MiB\n"},
      {"report is a folder", PLAIN "; mkdir r", "$E s.json --report r", 4,
       "kelvaro-emu: cannot write the report to r: is a directory\n"},
      {"report in a missing folder", PLAIN, "$E s.json --report no/r.json", 4,
       "kelvaro-emu: cannot write the report to no/r.json: its folder no does not exist\n"},
      {"report to a device", PLAIN, "$E s.json --report /dev/full", 4,
       "kelvaro-emu: cannot write the report to /dev/full: is not a plain file\n"},
      {"report read-only", PLAIN "; echo old >r.json; chmod 444 r.json",
       "$E s.json --report r.json", 4,
       "kelvaro-emu: cannot write the report to r.json: is read-only\n"},
      {"report is the scenario", PLAIN, "$E s.json --report ./s.json", 4,
       "kelvaro-emu: cannot write the report to ./s.json: it is the scenario file\n"},
      {"report cut short", PLAIN "; echo old >r.json", SMALL_DISK "exec $E s.json --report r.json)",
       4, "kelvaro-emu: cannot write the report to r.json: File too large\n"},
  };
  for (const Case& c : cases) Check(c);
}

// An Intel HEX file of CRLF lines: one data record putting the byte 55h at address 0, then the
// end-of-file record.
#define GOOD_HEX "printf ':0100000055AA\\r\\n:00000001FF\\r\\n' >in.hex"

// Hex2bin exits 2 for a SIZE that is not 1 to 2097152 in plain decimal or 0x hex, and 1 for an
// input or output it cannot use. Its file messages begin with the file's name rather than the
// tool's.
TEST_F(ToolBadInputs, Hex2BinRefusesAndWritesNothing) {
  const Case cases[] = {
      {"type 04 record", "printf ':020000040001F9\\r\\n:0100000055AA\\r\\n' >in.hex",
       "$H in.hex out.bin 16", 1,
       "in.hex: line 1: a type 04 record (extended linear address) is not read\n"},
      {"SIZE of 4 GiB", GOOD_HEX, "$H in.hex out.bin 0xFFFFFFFF", 2,
       "kelvaro-hex2bin: SIZE 0xFFFFFFFF is not 1 to 2097152 (0x200000), in decimal or 0x hex\n"},
      {"SIZE above 2 MiB", GOOD_HEX, "$H in.hex out.bin 2097153", 2,
       "kelvaro-hex2bin: SIZE 2097153 is not 1 to 2097152 (0x200000), in decimal or 0x hex\n"},
      {"SIZE 0", GOOD_HEX, "$H in.hex out.bin 0", 2,
       "kelvaro-hex2bin: SIZE 0 is not 1 to 2097152 (0x200000), in decimal or 0x hex\n"},
      {"SIZE negative", GOOD_HEX, "$H in.hex out.bin -16", 2,
       "kelvaro-hex2bin: SIZE -16 is not 1 to 2097152 (0x200000), in decimal or 0x hex\n"},
      {"SIZE with a space", GOOD_HEX, "$H in.hex out.bin ' 16'", 2,
       "kelvaro-hex2bin: SIZE  16 is not 1 to 2097152 (0x200000), in decimal or 0x hex\n"},
      {"SIZE bare 0x", GOOD_HEX, "$H in.hex out.bin 0x", 2,
       "kelvaro-hex2bin: SIZE 0x is not 1 to 2097152 (0x200000), in decimal or 0x hex\n"},
      {"input is a folder", "mkdir d", "$H d out.bin 16", 1, "d: cannot be read: Is a directory\n"},
      {"input missing", ":", "$H in.hex out.bin 16", 1,
       "in.hex: cannot be read: No such file or directory\n"},
      {"input without end", ":", "$H /dev/zero out.bin 16", 1,
       "/dev/zero: cannot be read: is longer than 64 MiB without giving the image\n"},
      {"output to a device", GOOD_HEX, "$H in.hex /dev/full 16", 1,
       "/dev/full: cannot be written: is not a plain file\n"},
      {"output is a folder", GOOD_HEX "; mkdir d", "$H in.hex d 16", 1,
       "d: cannot be written: is a directory\n"},
      {"output in a missing folder", GOOD_HEX, "$H in.hex no/out.bin 16", 1,
       "no/out.bin: cannot be written: its folder no does not exist\n"},
      {"output read-only", GOOD_HEX "; echo old >out.bin; chmod 444 out.bin",
       "$H in.hex out.bin 16", 1, "out.bin: cannot be written: is read-only\n"},
      {"output cut short", GOOD_HEX "; echo old >out.bin",
       SMALL_DISK "exec $H in.hex out.bin 4096)", 1,
       "out.bin: cannot be written: File too large\n"},
  };
  for (const Case& c : cases) Check(c);
}

// SIZE is decimal, or hex after 0x or 0X, and a leading 0 does not make it octal: "040" gives 40
// bytes, not 32, while "0x40" gives 64.
TEST_F(ToolBadInputs, Hex2BinSizeIsDecimalOrHexOnly) {
  for (const auto& [size, bytes] : {std::pair{"040", 40u}, std::pair{"0x40", 64u},
                                    std::pair{"0X2000", 8192u}, std::pair{"2097152", 2097152u}}) {
    SCOPED_TRACE(size);
    // Each round writes in.hex afresh, and each run overwrites out.bin in the same work folder.
    ASSERT_EQ(Shell(GOOD_HEX), 0);
    EXPECT_EQ(Shell(std::string("$H in.hex out.bin ") + size), 0);
    // The output is as long as SIZE even though the HEX gives only one byte, and that byte stays
    // first.
    EXPECT_EQ(fs::file_size(folder_ / "work" / "out.bin"), bytes);
    EXPECT_EQ(ReadText(folder_ / "work" / "out.bin")[0], '\x55');
  }
}

}  // namespace
