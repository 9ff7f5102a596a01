// The real kelvaro.exe (x86_64, under wine64) on the Windows NT path against
// kelvaro-emu: its drives sit at drive letters behind Linux SG_IO
// (libkelvaro-sgio.so), so every command goes through the program's
// pass-through record, Wine's IOCTL_SCSI_PASS_THROUGH_DIRECT and the same
// drive models kelvaro-emu runs. For each row both runs must end with the
// same exit code, console bytes, boxes, drive commands (with the time-out
// each request carried) and final firmware; Differences names the first
// command field that differs first.
#include <gtest/gtest.h>

#include <string>

#include "tests/wine/wine_test_support.h"

namespace kelvaro::wine {
namespace {

struct Row {
  const char* name;
  const char* scenario;  // in tests/wine/scenarios
};

void PrintTo(const Row& row, std::ostream* os) {
  *os << row.name;
}

class WineNtRowTest : public testing::TestWithParam<Row> {};

TEST_P(WineNtRowTest, PassThroughUnderWineMatchesKelvaroEmu) {
  const std::string scenario = ScenarioPath(GetParam().scenario);
  const Json emu = EmuReport(scenario);
  const WineRun wine = Session("win64", Tools64()).Run(scenario);
  RecordProperty("wine_seconds", std::to_string(wine.seconds));

  ASSERT_FALSE(emu["commands"].empty()) << "the row sends no command";
  for (const Json& command : emu["commands"]) ASSERT_EQ(command["transport"], "spti");
  const std::vector<std::string> differences = Differences(emu, wine.report);
  EXPECT_TRUE(differences.empty())
      << "kelvaro.exe under Wine differs from kelvaro-emu on " << GetParam().scenario << ":\n"
      << Joined(differences);
  for (const auto& [note, why] : WhatWineCannotShow()) {
    EXPECT_TRUE(wine.report["not_given"].contains(note)) << note;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Nt, WineNtRowTest,
    testing::Values(
        // The release's DVD-RW update on Windows XP, answered Yes: 77
        // commands through the pass-through, in English and in Japanese.
        Row{"dvdrw_update_winxp", "nt-dvdrw-update-winxp.json"},
        Row{"dvdrw_update_winxp_cp932", "nt-dvdrw-update-winxp-932.json"},
        // Two drives (D: and F:, E: between them has none): the "all drives"
        // question, then both updated.
        Row{"two_drives_winxp", "nt-two-drives-winxp.json"},
        // A drive on IEEE 1394: no SCSI address, shorter inquiry time-outs.
        Row{"ieee1394_winxp", "nt-ieee1394-winxp.json"},
        // A piece the drive fails with CHECK CONDITION, and a piece it never
        // completes (the request fails once its 10 s have passed); both
        // answered No to the retry.
        Row{"check_condition_winxp", "nt-check-condition-winxp.json"},
        Row{"timeout_winxp", "nt-timeout-winxp.json"},
        // The DVD-ROM update (kelvaro-defined.exe): blocks, a re-flash of
        // 0.5 s, the countdown and the read-back; and a block the drive fails.
        Row{"dvdrom_update_winxp", "nt-dvdrom-update-winxp.json"},
        Row{"dvdrom_failed_block_winxp", "nt-dvdrom-failed-block-winxp.json"},
        // The Intel accelerator's key on Windows XP: message 48, then the
        // update as usual.
        Row{"intel_accelerator_winxp", "nt-intel-accelerator-winxp.json"},
        Row{"declined_winxp", "nt-declined-winxp.json"},
        // Windows Vista: the manifest's administrator rights are taken as
        // given, and the update runs as on XP.
        Row{"dvdrw_update_vista", "nt-dvdrw-update-vista.json"},
        // --drive F: with drives at D: and F:: the search probes F:
        // alone, and F: alone is updated.
        Row{"drive_option_winxp", "nt-drive-option-winxp.json"},
        // kelvaro-checking.exe, built with the emulator's default parts as
        // the release's files: the right files update the drive; a byte
        // off, a normal part of 3 MiB and a short kernel part each refuse
        // it before anything is sent.
        Row{"release_files_right_winxp", "nt-release-files-right-winxp.json"},
        Row{"release_files_flipped_byte_winxp", "nt-release-files-flipped-byte-winxp.json"},
        Row{"release_files_three_mib_winxp", "nt-release-files-three-mib-winxp.json"},
        Row{"release_files_short_kernel_winxp", "nt-release-files-short-kernel-winxp.json"}),
    [](const testing::TestParamInfo<Row>& param) { return std::string(param.param.name); });

// What the release-file rows compare is the check itself: kelvaro-checking.exe
// refuses the drive with the line that names the file, and sends it nothing.
TEST(WineNtReleaseFiles, TheCheckingProgramRefusesWhatIsNotTheReleasesFiles) {
  struct Case {
    const char* scenario;
    const char* says;
  };
  for (const Case& c : {
           Case{"nt-release-files-flipped-byte-winxp.json",
                "R5508771.119 is not the release's file: expected SHA-256 "},
           Case{"nt-release-files-three-mib-winxp.json",
                "R5508771.119 is not the release's file: expected 2097152 bytes, found "
                "3145728."},
           Case{"nt-release-files-short-kernel-winxp.json",
                "R5508770.119 is not the release's file: expected 131072 bytes, found 65536."},
       }) {
    const WineRun wine = Session("win64", Tools64()).Run(ScenarioPath(c.scenario));
    EXPECT_NE(wine.console.find(c.says), std::string::npos) << c.scenario << ": " << wine.console;
    const Json& drive = wine.report["drives"][0];
    EXPECT_EQ(drive["revision"], "1.10") << c.scenario;
    EXPECT_EQ(drive["mode"], "normal") << c.scenario;
    for (const Json& command : wine.report["commands"]) {
      EXPECT_NE(command["cdb"].get<std::string>().substr(0, 2), "3b") << c.scenario;
    }
  }
}

// --version: the real program prints the version kelvaro-emu prints and
// exits 0, before it looks for any drive.
TEST(WineNtOptions, VersionUnderWineMatchesKelvaroEmu) {
  const std::string scenario = ScenarioPath("nt-version-winxp.json");
  const Json emu = EmuReport(scenario);
  const WineRun wine = Session("win64", Tools64()).Run(scenario);
  ASSERT_EQ(emu["console"], "kelvaro 2.33H\r\n");
  const std::vector<std::string> differences = Differences(emu, wine.report);
  EXPECT_TRUE(differences.empty()) << "kelvaro.exe --version under Wine differs from kelvaro-emu:\n"
                                   << Joined(differences);
}

}  // namespace
}  // namespace kelvaro::wine
