// The Windows NT path of the real kelvaro.exe against a real pass-through
// failure. On Windows XP the program looks for drives by opening \\.\D:
// through \\.\Z: and sending each device an INQUIRY with
// IOCTL_SCSI_PASS_THROUGH_DIRECT. In a Wine prefix where D: is mapped as a
// `cdrom` drive with /dev/null behind it, D: opens, but Wine turns the SCSI
// requests down (the address query fails with error 50, and
// so does the pass-through). This shows, with Wine's own trace of the
// program's calls, that the program takes a failed pass-through as "no
// drive here": it sends D: nothing more, holds no media-change notification,
// and the run ends exactly as kelvaro-emu's run with no drive at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/wine/wine_test_support.h"

namespace kelvaro::wine {
namespace {

bool Contains(const std::string& line, const std::string& part) {
  return line.find(part) != std::string::npos;
}

// The return value in the relay line that ends the call begun at `call`.
std::string ReturnOf(const std::vector<std::string>& trace, std::size_t call,
                     const std::string& function) {
  for (std::size_t i = call + 1; i < trace.size(); ++i) {
    if (Contains(trace[i], "Ret  KERNEL32." + function + "()")) {
      const auto at = trace[i].find("retval=");
      return trace[i].substr(at + 7, trace[i].find(' ', at) - at - 7);
    }
  }
  return "";
}

TEST(WineNtPath, FailedPassThroughOnACdromLetterMeansNoDrive) {
  const std::string scenario = ScenarioPath("no-drive-winxp.json");
  RunOptions options;
  options.cdrom_letters = "D";
  options.relay = "kernel32.CreateFileA;kernel32.DeviceIoControl;kernel32.GetLastError";
  const WineRun run = Session("win64", Tools64()).Run(scenario, options);
  const std::vector<std::string>& trace = run.relay;

  // D: opened: a device handle, not INVALID_HANDLE_VALUE.
  std::string handle;
  for (std::size_t i = 0; i < trace.size(); ++i) {
    if (Contains(trace[i], "Call KERNEL32.CreateFileA(") && Contains(trace[i], R"("\\\\.\\D:")")) {
      handle = ReturnOf(trace, i, "CreateFileA");
      break;
    }
  }
  ASSERT_FALSE(handle.empty()) << "the program never opened \\\\.\\D:";
  ASSERT_NE(handle, "ffffffffffffffff") << "D: is not mapped as a cdrom drive";

  // On that handle: the INQUIRY pass-through, and Wine failed it; nothing
  // else followed, not even the media-change hold of a CD/DVD drive.
  int pass_throughs = 0;
  for (std::size_t i = 0; i < trace.size(); ++i) {
    if (!Contains(trace[i], "Call KERNEL32.DeviceIoControl(" + handle + ",")) continue;
    EXPECT_FALSE(Contains(trace[i], ",002d0944,")) << "media-change control sent: " << trace[i];
    if (Contains(trace[i], ",0004d014,")) {
      ++pass_throughs;
      EXPECT_EQ(ReturnOf(trace, i, "DeviceIoControl"), "00000000") << trace[i];
    }
  }
  EXPECT_EQ(pass_throughs, 1);
  // Wine's answer to the SCSI controls on that device: ERROR_NOT_SUPPORTED.
  bool error_50 = false;
  for (std::size_t i = 0; i < trace.size(); ++i) {
    if (Contains(trace[i], "Ret  KERNEL32.GetLastError() retval=00000032")) error_50 = true;
  }
  EXPECT_TRUE(error_50);

  // The end of the run: no target, message 28's box, exit code 1, the same
  // bytes as kelvaro-emu with no drive.
  EXPECT_EQ(run.report["exit_code"], 1);
  ASSERT_EQ(run.report["boxes"].size(), 1u);
  EXPECT_EQ(run.report["boxes"][0]["text"], "\r\nAvailable target is not found.");
  const std::vector<std::string> differences = Differences(EmuReport(scenario), run.report);
  EXPECT_TRUE(differences.empty()) << Joined(differences);
}

// No Wine test can reach a disk of this machine: after a run, every drive
// letter's device link leads to the empty file of a drive of the scenario,
// to /dev/null (a `cdrom` letter without a drive) or to the node that cannot
// be opened, in the prefixes of ASPI runs as in those of pass-through runs.
TEST(WineDeviceLinks, EveryLetterLeadsToAnEmulatedDriveOrToNoDevice) {
  struct Case {
    const char* scenario;
    std::string drive_letters;  // lower case
    std::string null_letters;   // the run's `cdrom` letters, lower case
  };
  const Case cases[] = {{"no-drive-win98.json", "", ""},
                        {"nt-declined-winxp.json", "d", ""},
                        {"no-drive-winxp.json", "", "d"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    RunOptions options;
    for (char letter : c.null_letters) options.cdrom_letters += static_cast<char>(letter - 32);
    WineSession& session = Session("win64", Tools64());
    session.Run(ScenarioPath(c.scenario), options);
    const std::filesystem::path prefix = session.LastPrefix();
    const std::map<char, std::string> links = DeviceLinks(prefix.string());
    ASSERT_EQ(links.size(), 26u);
    for (const auto& [letter, target] : links) {
      SCOPED_TRACE(std::string(1, letter) + ":: -> " + target);
      if (c.drive_letters.find(letter) != std::string::npos) {
        EXPECT_EQ(std::filesystem::path(target).filename(),
                  std::string("drive-") + static_cast<char>(letter - 32));
        EXPECT_TRUE(std::filesystem::is_regular_file(target));
        EXPECT_EQ(std::filesystem::file_size(target), 0u);
      } else if (c.null_letters.find(letter) != std::string::npos) {
        EXPECT_EQ(target, "/dev/null");
      } else {
        EXPECT_EQ(target, (prefix / kNoDeviceNode).string());
      }
    }
    // The node of the letters without a device opens for nobody, root
    // included.
    const int fd = open((prefix / kNoDeviceNode).c_str(), O_RDWR | O_NONBLOCK);
    const int error = errno;
    EXPECT_EQ(fd, -1);
    if (fd >= 0) close(fd);
    EXPECT_EQ(error, ENXIO);
  }
}

}  // namespace
}  // namespace kelvaro::wine
