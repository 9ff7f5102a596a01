// The DVD-RW update across models, platforms and part files: kernel parts,
// piece sizes, the Intel driver on Windows 98, the mode switches' parameter
// blocks and time-outs, and what the running revision says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emu/drives/drive_model.h"
#include "emu/scenario/scenario_parser.h"
#include "release/release_facts.h"
#include "tests/support/emu_run.h"
#include "tests/support/record_queries.h"
#include "tests/support/release_neighbours.h"
#include "tests/support/scenario_builder.h"

namespace kelvaro {
namespace {

using test::CdbHex;
using test::Count;
using test::DvdrwPart;
using test::Has;
using test::Json;
using test::RunJson;
using test::ScenarioBuilder;

// A definition of one DVD-RW row for `product` with `model` and `upg_type`.
Json Definition(const std::string& model, int upg_type = 1,
                const std::string& product = "DVD-RW  QRX-B10 ") {
  // `rel_date` is the release date as a hexadecimal yyyymmdd number. `upg_type` 0 also sends the
  // kernel part; the default, 1, does not.
  return {{"file", release::kFile},  {"oem", "GENERAL "},    {"vendor", "QUORLEN "},
          {"product", product},      {"upg_type", upg_type}, {"model", model},
          {"rel_date", "0x20051201"}};
}

// The files `files`, a QRX-B10 at D: with the fields of `drive` changed,
// the built-in definition or `definition`, and Yes to every question.
std::string Xp(const Json& files, const Json& drive = Json::object(),
               const Json& definition = nullptr) {
  ScenarioBuilder scenario("winxp");
  // 6 is the Win32 IDYES value, given once for each of up to two questions.
  scenario.Answers({6, 6});
  for (const auto& [name, content] : files.items()) scenario.File(name, content);
  Json at = {{"at", "D:"}};
  // `update` overwrites "at" as well if `drive` sets it. A non-object `drive` is ignored.
  if (drive.is_object()) at.update(drive);
  scenario.Drive(at);
  // With a null `definition` the built-in row is used, so the tests without one exercise the
  // shipped definition.
  if (!definition.is_null()) scenario.DefinitionRow(definition);
  return scenario.Text();
}

// The normal part with the header fields `fields`.
Json Normal(const Json& fields = Json::object()) {
  return {{release::kFile, DvdrwPart(fields)}};
}
// The normal part and the kernel part with the header fields `kernel`.
Json NormalAndKernel(const Json& kernel = {{"letter", "K"},
                                           {"size", 131072},
                                           {"kernel_version", "0006"},
                                           {"seed", 7}}) {
  // The kernel part is 131072 bytes (20000h) with its own seed 7, so its bytes differ from the
  // normal part's.
  Json files = Normal();
  files[release::kKernelFile] = DvdrwPart(kernel);
  return files;
}

// `nth` counts from 1, and `--nth` runs only when the prefix matches. Find(r, p, 2) is the second
// match; fewer matches give nullptr. The pointer lives inside `r`.
const emu::CommandRecord* Find(const emu::RunRecord& r, const std::string& prefix, int nth = 1) {
  for (const auto& c : r.commands) {
    if (CdbHex(c).rfind(prefix, 0) == 0 && --nth == 0) return &c;
  }
  return nullptr;
}

// The first command beginning with `prefix` after the first one beginning
// with `after`.
const emu::CommandRecord* After(const emu::RunRecord& r, const std::string& after,
                                const std::string& prefix) {
  // `seen` is set only after the check, so the `after` command itself is never returned. After(r,
  // "3b05", "3b05") gives the second 3b05.
  bool seen = false;
  for (const auto& c : r.commands) {
    if (seen && CdbHex(c).rfind(prefix, 0) == 0) return &c;
    seen = seen || CdbHex(c).rfind(after, 0) == 0;
  }
  return nullptr;
}

// Returns the full hex CDBs in the order they were sent.
std::vector<std::string> CdbsWith(const emu::RunRecord& r, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& c : r.commands) {
    if (CdbHex(c).rfind(prefix, 0) == 0) out.push_back(CdbHex(c));
  }
  return out;
}

// Four 8000h pieces carry the 20000h-byte kernel, followed by the 64 normal pieces. The drive's
// kernel must then hash the same as the first 20000h bytes of the kernel file.
TEST(DvdrwKernelPart, IsSentBeforeTheNormalPartAndReplacesTheKernel) {
  const std::string json = Xp(NormalAndKernel(), {}, Definition("0x100B", 0));
  const emu::RunRecord r = RunJson(json);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(CdbsWith(r, "3b07fe"),
            (std::vector<std::string>{"3b07fe00000000800000", "3b07fe00800000800000",
                                      "3b07fe01000000800000", "3b07fe01800000800000"}));
  EXPECT_EQ(CdbsWith(r, "3b07f0").size(), 64u);
  const emu::Scenario s = emu::ParseScenario(json, ".");
  const auto& kernel = s.files.at(release::kKernelFile);
  EXPECT_EQ(r.drives[0].kernel_sha256, emu::Sha256Hex(kernel.data(), 0x20000));
  // The kernel is followed by a 2 s pause before the normal part.
  EXPECT_GE(Find(r, "3b07f0")->at_ms - Find(r, "3b07fe", 4)->at_ms, 2000u);
}

// A kernel of the version and date the drive already runs is refused. The drive is left in its
// kernel with no 3b07 piece sent, and the exit code is 1.
TEST(DvdrwKernelPart, KernelTheDriveAlreadyRunsStopsTheRunInTheKernel) {
  const Json same_kernel = {
      {"letter", "K"}, {"size", 131072}, {"kernel_version", "0005"}, {"date", "05/06/01"}};
  const emu::RunRecord r = RunJson(Xp(NormalAndKernel(same_kernel), {}, Definition("0x100B", 0)));
  EXPECT_TRUE(Has(r, "\nNeed not to update the Kernel.\r\nUpdate program is terminated"));
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.drives[0].mode, "kernel");
  EXPECT_TRUE(CdbsWith(r, "3b07").empty());
}

TEST(DvdrwKernelPart, MissingOrShortKernelPartStopsBeforeAnythingIsSent) {
  // Both a missing kernel file and one of 65536 bytes (half of 20000h) fail to load, and no piece
  // is sent.
  for (const Json& files : {Normal(), NormalAndKernel({{"letter", "K"}, {"size", 65536}})}) {
    const emu::RunRecord r = RunJson(Xp(files, {}, Definition("0x100B", 0)));
    EXPECT_TRUE(Has(r, "\r\nFailed to load kernel binary file.")) << files.dump();
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(CdbsWith(r, "3b07").empty());
  }
}

TEST(DvdrwPieces, LastPieceHoldsTheRemainder) {
  // 63 pieces of 8000h make 1F8000h, and 1000h more gives 2068480. The last CDB's offset is
  // therefore 1F8000h and its length 001000h.
  const emu::RunRecord r = RunJson(Xp(Normal({{"size", 2068480}})));  // 63 x 8000h + 1000h
  const auto pieces = CdbsWith(r, "3b07f0");
  ASSERT_EQ(pieces.size(), 64u);
  EXPECT_EQ(pieces.back(), "3b07f01f800000100000");
  EXPECT_EQ(Find(r, "3b07f01f8000")->length, 0x1000u);
  EXPECT_EQ(r.drives[0].normal_size, 2068480u);
  EXPECT_EQ(r.exit_code, 0);
}

// Windows 98 with the intelata adapter, a drive at ha0:t0, and Yes to both questions.
std::string IntelWin98(const Json& files) {
  ScenarioBuilder scenario("win98");
  scenario.Answers({6, 6}).Set("aspi", {{"adapters", {"intelata"}}});
  for (const auto& [name, content] : files.items()) scenario.File(name, content);
  return scenario.Drive({{"at", "ha0:t0"}}).Text();
}

// Whole pieces reach 100%, and the reboot line appears before the new revision. No "-->"
// completion text is shown.
TEST(DvdrwIntelOnWin98, WholePiecesAnnounceTheRebootBeforeTheLastPiece) {
  const emu::RunRecord r = RunJson(IntelWin98(Normal()));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(Has(r,
                  "\rProcessing 96%\rProcessing 100%\r\nNow internal rebooting "
                  "with new firmware....\nNew Revision"));
  EXPECT_FALSE(Has(r, "-->"));
  // No 2 s pause after the kernel switch; 5 s after the normal switch.
  EXPECT_EQ(After(r, "3b04", "120000006000")->at_ms - Find(r, "3b04")->at_ms, 1000u);
  EXPECT_EQ(After(r, "3b05", "120000006000")->at_ms - Find(r, "3b05")->at_ms, 3000u + 5000u);
}

TEST(DvdrwIntelOnWin98, PartialLastPieceShowsNoClosingLine) {
  // With a 1000h last piece the progress stops at 99%: no 100% line and no reboot text.
  const emu::RunRecord r = RunJson(IntelWin98(Normal({{"size", 2068480}})));
  EXPECT_TRUE(Has(r, "\rProcessing 98%\rProcessing 99%\nNew Revision"));
  EXPECT_EQ(Count(r.console, "Processing 100%"), 0);
  EXPECT_EQ(Count(r.console, "rebooting"), 0);
}

// The per-model expectations for the two mode switches. The first 16 bytes of each parameter
// block, or zeros when the text is nullptr, the normal switch's time-out, and text that must
// follow the last piece.
struct SwitchCase {
  const char* model;
  const char* kernel_text;  // nullptr: 16 zero bytes
  const char* normal_text;
  std::uint32_t normal_timeout;
  const char* closing;  // the line after the last piece
};

void PrintTo(const SwitchCase& c, std::ostream* os) {
  *os << c.model;
}

class ModeSwitchTest : public testing::TestWithParam<SwitchCase> {};

TEST_P(ModeSwitchTest, SendsTheModelsParameterBlocksAndTimeOut) {
  const SwitchCase& c = GetParam();
  const emu::RunRecord r = RunJson(Xp(Normal(), {}, Definition(c.model)));
  // Both switches carry a 100h-byte (256) parameter block. The full CDB is matched so that only
  // that form counts.
  const emu::CommandRecord* kernel = Find(r, "3b04ff00000000010000");
  const emu::CommandRecord* normal = Find(r, "3b05ff00000000010000");
  ASSERT_NE(kernel, nullptr);
  ASSERT_NE(normal, nullptr);
  auto head = [](const emu::CommandRecord* cmd) {
    return std::string(cmd->data.begin(), cmd->data.begin() + 16);
  };
  EXPECT_EQ(head(kernel), c.kernel_text ? c.kernel_text : std::string(16, '\0'));
  EXPECT_EQ(head(normal), c.normal_text ? c.normal_text : std::string(16, '\0'));
  // Bytes 16-255 of the normal block must all be zero: 240 bytes.
  EXPECT_EQ(std::vector<std::uint8_t>(normal->data.begin() + 16, normal->data.end()),
            std::vector<std::uint8_t>(240, 0));
  EXPECT_EQ(kernel->timeout_ms, 5000u);
  EXPECT_EQ(normal->timeout_ms, c.normal_timeout);
  EXPECT_TRUE(Has(r, c.closing)) << r.console;
  EXPECT_EQ(r.exit_code, 0);
}

// Each text fills exactly 16 bytes, which is why some carry two spaces. 0x100B sends a kernel text
// but zeros on the normal switch. 0x1041 sends different texts for the two switches.
INSTANTIATE_TEST_SUITE_P(
    Models, ModeSwitchTest,
    testing::Values(
        SwitchCase{
            "0x1003", "QUORLEN QRX-V510", "QUORLEN QRX-V510", 5000,
            "\rProcessing 100% --> Complete\r\nNow internal rebooting with new firmware...."},
        SwitchCase{
            "0x1004", "QUORLEN QRY-Y610", "QUORLEN QRY-Y610", 5000,
            "\rProcessing 100% --> Complete\r\nNow internal rebooting with new firmware...."},
        SwitchCase{"0x1005", "QUORLEN  QRX-A50", "QUORLEN  QRX-A50", 30000,
                   "\rProcessing 100% --> Data transfer complete"},
        SwitchCase{"0x1006", nullptr, nullptr, 100000,
                   "\rProcessing 100% --> Data transfer complete"},
        SwitchCase{"0x100B", "QUORLEN  QRX-B10", nullptr, 100000,
                   "\rProcessing 100% --> Data transfer complete"},
        SwitchCase{"0x1041", "QUORLEN  QRX-A50", "QUORLEN  QRX-M20", 30000,
                   "\rProcessing 100% --> Data transfer complete"},
        SwitchCase{"0x1047", nullptr, nullptr, 100000, "Data transfer complete"},
        SwitchCase{"0x1048", nullptr, nullptr, 5000, "Data transfer complete"}));

// With code page 932 the closing lines come out in Japanese, encoded by ToCp932.
TEST(ModeSwitch, JapaneseSystemClosesTheTransferInJapanese) {
  const emu::RunRecord r = RunJson(ScenarioBuilder("winxp")
                                       .Set("codepage", 932)
                                       .Answers({6})
                                       .File(release::kFile, DvdrwPart())
                                       .Drive({{"at", "D:"}})
                                       .Text());
  EXPECT_TRUE(Has(
      r,
      test::ToCp932("\rProcessing 100% --> ﾌｧｰﾑｳｪｱ転送完了\r\n現在ﾄﾞﾗｲﾌﾞ内部でｱｯﾌﾟﾃﾞｰﾄ中です...")));
  EXPECT_EQ(r.exit_code, 0);
}

// A 3b05 answered with sense 06/29/00 on an IEEE 1394 drive still counts as switched. Its time-out
// is the 60 s default, and the inquiry comes 8 s later.
TEST(ModeSwitch, Ieee1394DriveWhoseSwitchBackReportsUnitAttentionCountsAsSwitched) {
  const emu::RunRecord r =
      RunJson(Xp(Normal(), {{"ieee1394", true},
                            {"faults", Json::array({{{"cdb", "3b05"}, {"sense", "06/29/00"}}})}}));
  EXPECT_FALSE(Has(r, "Failed to move to the normal mode."));
  // The re-flash of the 1394 drive gets the transport's default time-out.
  EXPECT_EQ(Find(r, "3b05")->timeout_ms, 60000u);
  // 3 s inside the switch and 5 s for the IEEE 1394 drive before the inquiry.
  EXPECT_EQ(After(r, "3b05", "120000006000")->at_ms - Find(r, "3b05")->at_ms, 8000u);
}

// On Windows 98 an IEEE 1394 adapter makes every switch back wait 5 s before
// the inquiry; a drive on that adapter is polled, and an A30 there is not
// changed while Windows' auto insert notification is on.
TEST(ModeSwitch, Ieee1394AdapterOnWin98) {
  // Registry entries that turn auto insert notification on for the QRX-A30 behind the SBP2 device
  // key.
  const Json auto_insert_on = {
      {"HKLM\\Enum\\SCSI\\QUORLEN_DVD-RW__QRX-A30_1\\SBP2&KORU&MXTA-QRW123456&LUN0",
       {{"AutoInsertNotification", 1}}},
      {"HKDD\\Config Manager\\Enum\\C29A1000",
       {{"HardWareKey", "SBP2\\KORU&MXTA-QRW123456\\LUN0"}}}};
  struct Case {
    const char* at;
    const char* product;
    Json registry;
    bool switched;                // else refused before any switch
    std::uint64_t to_inquiry_ms;  // from the switch back to the next inquiry
  };
  const Case cases[] = {
      // Polled: one 500 ms pause, then 3 s inside the switch and 5 s.
      {"ha1:t0", "DVD-RW  QRX-B10 ", Json::object(), true, 8500},
      {"ha0:t0", "DVD-RW  QRX-B10 ", Json::object(), true, 8000},
      {"ha1:t0", "DVD-RW  QRX-B10 ", auto_insert_on, true, 8500},  // only the A30 is refused
      {"ha1:t0", "DVD-RW  QRX-A30 ", auto_insert_on, false, 0},
      {"ha0:t0", "DVD-RW  QRX-A30 ", auto_insert_on, true, 8000},
  };
  // `name` labels each case's failures with its location, product and registry.
  for (const Case& c : cases) {
    const std::string name = std::string(c.at) + " " + c.product + c.registry.dump();
    const emu::RunRecord r =
        ScenarioBuilder("win98")
            .Answers({6, 6})
            .Set("aspi", {{"adapters", {"ESDI_506", "NTMAPHLP"}}})
            .Set("registry", c.registry)
            .DefinitionRow(Definition("0x100C", 1, c.product))
            .File(release::kFile, DvdrwPart())
            .Drive({{"at", c.at}, {"product", c.product}, {"revision", "1.30"}})
            .Run();
    EXPECT_EQ(r.exit_code, 0) << name << r.console;
    // A refused case sends no kernel switch, names the setting in its last message box, and still
    // exits with 0.
    if (!c.switched) {
      EXPECT_EQ(Find(r, "3b04"), nullptr) << name;
      ASSERT_FALSE(r.boxes.empty()) << name;
      EXPECT_NE(r.boxes.back().text.find("\"Auto insert notification\" is enabled"),
                std::string::npos)
          << name;
      continue;
    }
    // For the 8500 ms cases, the 500 ms poll is added to the 3 s and 5 s.
    ASSERT_NE(Find(r, "3b05"), nullptr) << name << r.console;
    EXPECT_EQ(After(r, "3b05", "120000006000")->at_ms - Find(r, "3b05")->at_ms, c.to_inquiry_ms)
        << name;
    EXPECT_EQ(r.drives[0].revision, release::kVersion) << name;
  }
}

TEST(ModeSwitch, RefusedSwitchBackIsReportedAndLeadsToTheRetryQuestion) {
  // A fault on 3b05 with no reply given makes the switch back fail. The second box then asks
  // whether to retry.
  const emu::RunRecord r = RunJson(Xp(Normal(), {{"faults", Json::array({{{"cdb", "3b05"}}})}}));
  EXPECT_TRUE(Has(r, "\nFailed to move to the normal mode.\nNew Revision"));
  ASSERT_GE(r.boxes.size(), 2u);
  EXPECT_EQ(r.boxes[1].text, "\nFailed to move to the normal mode.\r\nDo you retry to update ?");
}

TEST(ModeSwitch, ScsiHardwareIsGivenFiveSecondsAndATestUnitReady) {
  // The hw value is set on both the part file and the drive so the hardware check passes.
  const emu::RunRecord r = RunJson(Xp(Normal({{"hw", "SCSI0102"}}), {{"hw", "SCSI0102"}}));
  const emu::CommandRecord* normal = Find(r, "3b05");
  // The second test unit ready is used, the one that follows the switch back by 5 s.
  const emu::CommandRecord* tur = Find(r, "000000000000", 2);
  ASSERT_NE(tur, nullptr);
  EXPECT_EQ(tur->at_ms - normal->at_ms, 5000u);
  EXPECT_EQ(r.exit_code, 0);
}

TEST(DvdrwChecks, RevisionAndDateDecideWhetherTheDriveIsCurrent) {
  struct Case {
    Json drive;
    bool updated;
  };
  const std::string later = test::VersionAfterRelease();
  // "Updated" means the drive reports the release revision and a 3b05 was sent. A later revision
  // dated 05/10/20 is still replaced, so the date decides. Only a later revision with a later
  // date, or an equal revision and date, counts as current.
  const Case cases[] = {
      // newer file date
      {{{"revision", release::kVersion}, {"date", test::ReleaseDateMovedBy(-1)}}, true},
      {{{"revision", later}, {"date", "05/10/20"}}, true},                   // newer date alone
      {{{"revision", release::kVersion}, {"date", release::kDate}}, false},  // same
      {{{"revision", later}, {"date", test::ReleaseDateMovedBy(1)}}, false},
      {{{"revision", "0.00"}}, true}};  // 0.00 is not pre-production
  for (const Case& c : cases) {
    const emu::RunRecord r = RunJson(Xp(Normal(), c.drive));
    EXPECT_EQ(r.drives[0].revision == release::kVersion && !CdbsWith(r, "3b05").empty(), c.updated)
        << c.drive.dump();
    EXPECT_EQ(Has(r, "FW is already latest."), !c.updated) << c.drive.dump();
  }
}

TEST(DvdrwChecks, RunningFirmwareThatNeedsAnotherUpdateFirst) {
  // A QRX-A40 on 4.21 with kernel OEM KORU needs a newer utility. A QRX-A30 on 1.28 needs its
  // kernel part updated first. Both stop with exit code 1.
  const Json a40 = {
      {"product", "DVD-RW  QRX-A40 "}, {"revision", "4.21"}, {"kernel_oem", "KORU    "}};
  emu::RunRecord r = RunJson(Xp(Normal(), a40, Definition("0x1006", 1, "DVD-RW  QRX-A40 ")));
  EXPECT_TRUE(Has(r, "then you need to update this utility software."));
  EXPECT_EQ(r.exit_code, 1);

  r = RunJson(Xp(Normal(), {{"product", "DVD-RW  QRX-A30 "}, {"revision", "1.28"}},
                 Definition("0x1006", 1, "DVD-RW  QRX-A30 ")));
  EXPECT_TRUE(Has(r, "then you need to update the kernel part of firmware."));
  EXPECT_EQ(r.exit_code, 1);
}

TEST(DvdrwPartFile, LetterPDateOnTheLimitAndOtherSeparatorsLoad) {
  // Characters 2 and 5 are the separators in yy/mm/dd; the date is the release date written with
  // dashes.
  std::string on_the_limit = release::kDate;  // yy/mm/dd written yy-mm-dd
  on_the_limit[2] = on_the_limit[5] = '-';
  const emu::RunRecord r = RunJson(Xp(Normal({{"letter", "P"}, {"date", on_the_limit}})));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(Has(r, "Success to update the firmware."));
}

TEST(DvdrwChecks, HardwareChangeIsAllowedInTheA50FamilyWhenTheKernelIsWritten) {
  const Json hw = {{"hw", "REV 0101"}};
  // On 0x1041 a different hw passes when the kernel is also written (upg_type 0). With upg_type 1
  // the mismatch message is printed, and the last message box, if there is one, does not mention
  // the hardware.
  emu::RunRecord r = RunJson(Xp(NormalAndKernel(), hw, Definition("0x1041", 0)));
  EXPECT_FALSE(Has(r, "Hardware Revision is not matched."));
  EXPECT_EQ(r.exit_code, 0);

  r = RunJson(Xp(Normal(), hw, Definition("0x1041", 1)));
  EXPECT_TRUE(Has(r, "\nHardware Revision is not matched."));
  EXPECT_TRUE(r.boxes.empty() || r.boxes.back().text.find("Hardware") == std::string::npos);
}

}  // namespace
}  // namespace kelvaro
