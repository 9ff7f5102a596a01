// The DVD-RW update never leaves a drive worse off than it must: no switch
// into the kernel before the kernel part's file is known to be good, no
// re-flash of a normal part that did not arrive whole, no success for a
// drive that came back with other firmware, and no stale sense behind a
// switch that never completed.
#include <gtest/gtest.h>

#include <string>

#include "core/access_layer.h"
#include "core/command/command_set.h"
#include "core/command/request.h"
#include "core/drive/drive_data.h"
#include "core/run/run_state.h"
#include "release/release_facts.h"
#include "tests/support/cmd_status_print.h"
#include "tests/support/emu_run.h"
#include "tests/support/record_queries.h"
#include "tests/support/scenario_builder.h"
#include "tests/support/win32_world.h"

namespace kelvaro {
namespace {

using test::CdbsAt;
using test::Count;
using test::DvdrwPart;
using test::FirstDriveAt;
using test::Has;
using test::Json;
using test::ScenarioBuilder;
using test::ToCp932;

constexpr const char* kNormalFile = release::kFile;
constexpr const char* kKernelFile = release::kKernelFile;

int CountPrefix(const emu::RunRecord& r, const std::string& prefix) {
  int n = 0;
  for (const auto& c : r.commands) n += test::CdbHex(c).rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

// A definition row for the QRX-B10; upg_type 0 sends the kernel part too.
Json B10Row(int upg_type, const char* model) {
  return Json{{"file", kNormalFile},           {"oem", "GENERAL "},    {"vendor", "QUORLEN "},
              {"product", "DVD-RW  QRX-B10 "}, {"upg_type", upg_type}, {"model", model},
              {"rel_date", "0x20051201"}};
}

struct KernelFileCase {
  const char* name;
  Json kernel;               // the kernel part file, or null when there is none
  std::string windows_says;  // on Windows XP
  std::string dos_says;      // in the DOS edition
};

void PrintTo(const KernelFileCase& c, std::ostream* os) {
  *os << c.name;
}

class KernelFileBeforeTheSwitch : public testing::TestWithParam<KernelFileCase> {};

// A kernel part that cannot be sent is found before the drive is switched
// into its kernel: the drive keeps running its normal firmware.
TEST_P(KernelFileBeforeTheSwitch, LeavesTheDriveInNormalMode) {
  const KernelFileCase& c = GetParam();
  for (const std::string os : {"winxp", "dos"}) {
    ScenarioBuilder scenario(os);
    scenario.Answers({6}).File(kNormalFile, DvdrwPart());
    if (!c.kernel.is_null()) scenario.File(kKernelFile, c.kernel);
    const emu::RunRecord r =
        scenario.Drive({{"at", FirstDriveAt(os)}}).DefinitionRow(B10Row(0, "0x100B")).Run();
    EXPECT_TRUE(Has(r, os == "dos" ? c.dos_says : c.windows_says)) << os << ": " << r.console;
    EXPECT_EQ(r.exit_code, 1) << os;
    EXPECT_EQ(CountPrefix(r, "3b"), 0) << os;  // no switch, no piece
    EXPECT_EQ(r.drives[0].mode, "normal") << os;
    EXPECT_EQ(r.drives[0].revision, "1.10") << os;
    EXPECT_FALSE(Has(r, "Now updating")) << os;
  }
}

const std::string kNoKernelFile = "\r\nFailed to load kernel binary file.";
const std::string kDosNoKernelFile = "\nFailed to load binary kernel file.";

INSTANTIATE_TEST_SUITE_P(
    DvdrwUpdate, KernelFileBeforeTheSwitch,
    testing::Values(KernelFileCase{"missing", nullptr, kNoKernelFile, kDosNoKernelFile},
                    KernelFileCase{"short", DvdrwPart({{"letter", "K"}, {"size", 65536}}),
                                   kNoKernelFile, kDosNoKernelFile},
                    KernelFileCase{"wrong_letter", DvdrwPart({{"letter", "N"}, {"size", 131072}}),
                                   "\r\nSelected file is illegal kernel file." + kNoKernelFile,
                                   "\n" + std::string(kKernelFile) + " is illegal kernel file." +
                                       kDosNoKernelFile},
                    KernelFileCase{
                        "wrong_oem_mark",
                        DvdrwPart({{"letter", "K"}, {"size", 131072}, {"kernel_oem", "SPECIAL "}}),
                        "\r\nSelected file is illegal kernel file." + kNoKernelFile,
                        "\n" + std::string(kKernelFile) + " is illegal kernel file." +
                            kDosNoKernelFile}));

TEST(DvdrwUpdate, GoodKernelFileIsCheckedThenSentAfterTheSwitch) {
  const Json kernel = DvdrwPart({{"letter", "K"}, {"size", 131072}, {"kernel_version", "0006"}});
  for (const std::string os : {"winxp", "dos"}) {
    const emu::RunRecord r = ScenarioBuilder(os)
                                 .Answers({6})
                                 .File(kNormalFile, DvdrwPart())
                                 .File(kKernelFile, kernel)
                                 .Drive({{"at", FirstDriveAt(os)}})
                                 .DefinitionRow(B10Row(0, "0x100B"))
                                 .Run();
    EXPECT_EQ(r.exit_code, 0) << os << ": " << r.console;
    EXPECT_EQ(CountPrefix(r, "3b07fe"), 4) << os;
    EXPECT_EQ(CountPrefix(r, "3b07f0"), 64) << os;
    EXPECT_EQ(r.drives[0].revision, release::kVersion) << os;
  }
}

// Behind the Intel IDE driver on Windows 98 a drive left in its kernel gets a
// second hand-over, which starts a re-flash: only after a complete transfer.
TEST(DvdrwUpdate, IntelDriverNeverReflashesAPartThatDidNotArriveWhole) {
  const emu::RunRecord r =
      ScenarioBuilder("win98")
          .Answers({6, 7})
          .Set("aspi", {{"adapters", {"intelata"}}})
          .File(kNormalFile, DvdrwPart())
          .Drive({{"at", "ha0:t0"}, {"faults", {{{"cdb", "3b07f0"}, {"offset", 65536}}}}})
          .Run();
  EXPECT_TRUE(Has(r, "\r\nFailed to update the normal part."));
  EXPECT_EQ(CountPrefix(r, "3b05"), 0);
  // The question, the failed piece, the retry question, the stop.
  ASSERT_EQ(r.boxes.size(), 4u);
  EXPECT_EQ(r.boxes[2].text, "\nFailed to move to the normal mode.\r\nDo you retry to update ?");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.drives[0].mode, "kernel");
}

// A drive that took the whole image but booted its old firmware again was
// not updated, in either edition and either language.
TEST(DvdrwUpdate, DriveThatCameBackWithItsOldFirmwareIsNotReportedUpdated) {
  struct Case {
    std::string os;
    int codepage;
    std::string expected;
  };
  const Case cases[] = {
      {"winxp", 437,
       std::string("\nNew Revision    >> QUORLEN DVD-RW  QRX-B10  1.10  05/10/20"
                   "\nThe drive reports revision 1.10, not ") +
           release::kVersion + ": the firmware was not updated."},
      {"winxp", 932,
       ToCp932(std::string("\nﾄﾞﾗｲﾌﾞのﾘﾋﾞｼﾞｮﾝは1.10で、送ったﾌｧｰﾑｳｪｱの") + release::kVersion +
               "ではありません。ﾌｧｰﾑｳｪｱは更新されていません。")},
      {"dos", 437,
       std::string("\nNew Revision    >> QUORLEN DVD-RW  QRX-B10  1.10  05/10/20"
                   "\nThe drive reports revision 1.10, not ") +
           release::kVersion + ": the firmware was not updated."},
  };
  for (const Case& c : cases) {
    const emu::RunRecord r = ScenarioBuilder(c.os)
                                 .Set("codepage", c.codepage)
                                 .Answers({6})
                                 .File(kNormalFile, DvdrwPart())
                                 .Drive({{"at", FirstDriveAt(c.os)}, {"keep_old_firmware", 1}})
                                 .Run();
    EXPECT_TRUE(Has(r, c.expected)) << c.os << " " << c.codepage << ": " << r.console;
    EXPECT_EQ(Count(r.console, "Success"), 0) << c.os;
    EXPECT_EQ(Count(r.console, ToCp932("成功")), 0) << c.os;
    EXPECT_EQ(r.exit_code, 1) << c.os;
    EXPECT_EQ(CountPrefix(r, "3b07f0"), 64) << c.os;  // the transfer itself was complete
    EXPECT_EQ(r.drives[0].revision, "1.10") << c.os;
  }
}

struct SameRevisionCase {
  const char* name;
  std::string os;
  Json more;  // further scenario fields: the ASPI manager, the language
  std::string says;
};

void PrintTo(const SameRevisionCase& c, std::ostream* os) {
  *os << c.name;
}

class SameRevisionOlderDate : public testing::TestWithParam<SameRevisionCase> {};

// The release may replace firmware of its own revision and an older date. A
// drive that took the whole part and booted its old firmware of that revision
// and 05/10/20 again
// was not updated: the revision alone cannot tell, its date does.
TEST_P(SameRevisionOlderDate, DriveThatKeptItsOldDateIsNotReportedUpdated) {
  const SameRevisionCase& c = GetParam();
  for (const int kept : {1, 0}) {
    ScenarioBuilder scenario(c.os);
    for (const auto& [key, value] : c.more.items()) scenario.Set(key, value);
    const emu::RunRecord r = scenario.Answers({6})
                                 .File(kNormalFile, DvdrwPart())
                                 .Drive({{"at", FirstDriveAt(c.os)},
                                         {"revision", release::kVersion},
                                         {"date", "05/10/20"},
                                         {"keep_old_firmware", kept}})
                                 .Run();
    EXPECT_EQ(CountPrefix(r, "3b07f0"), 64) << kept;  // the transfer itself was complete
    EXPECT_EQ(r.drives[0].revision, release::kVersion) << kept;
    if (kept == 0) {
      // The same drive that boots the new firmware: updated, and said so.
      EXPECT_EQ(r.exit_code, 0) << r.console;
      EXPECT_EQ(r.drives[0].date, release::kDate);
      EXPECT_FALSE(Has(r, c.says)) << r.console;
      continue;
    }
    EXPECT_TRUE(Has(r, c.says)) << r.console;
    EXPECT_EQ(Count(r.console, "Success"), 0);
    EXPECT_EQ(Count(r.console, ToCp932("成功")), 0);
    EXPECT_EQ(Count(r.console, "成功"), 0);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.drives[0].date, "05/10/20");
  }
}

const std::string kKeptOldDate = std::string("\nNew Revision    >> QUORLEN DVD-RW  QRX-B10  ") +
                                 release::kVersion + "  05/10/20\nThe drive reports revision " +
                                 release::kVersion + " of 05/10/20, not " + release::kVersion +
                                 " of " + release::kDate + ": the firmware was not updated.";
const std::string kKeptOldDateJapanese =
    std::string("\nﾄﾞﾗｲﾌﾞのﾘﾋﾞｼﾞｮﾝは") + release::kVersion + " (05/10/20)で、送ったﾌｧｰﾑｳｪｱの" +
    release::kVersion + " (" + release::kDate + ")ではありません。ﾌｧｰﾑｳｪｱは更新されていません。";

INSTANTIATE_TEST_SUITE_P(
    EveryEdition, SameRevisionOlderDate,
    testing::Values(
        SameRevisionCase{"PassThrough", "winxp", Json::object(), kKeptOldDate},
        SameRevisionCase{
            "PassThroughJapanese", "winxp", {{"codepage", 932}}, ToCp932(kKeptOldDateJapanese)},
        SameRevisionCase{"Aspi", "win98", {{"aspi", {{"adapters", {"ESDI_506"}}}}}, kKeptOldDate},
        SameRevisionCase{"Dos", "dos", Json::object(), kKeptOldDate},
        SameRevisionCase{"Linux", "linux", Json::object(), kKeptOldDate},
        SameRevisionCase{"LinuxJapanese",
                         "linux",
                         {{"linux", {{"locale", "ja_JP.UTF-8"}}}},
                         kKeptOldDateJapanese}),
    [](const testing::TestParamInfo<SameRevisionCase>& p) { return std::string(p.param.name); });

// A switch back that times out on ASPI has no sense of its own: the NOT
// READY left by the disc check must not make it count as accepted, and its
// request block is ended before the next command uses it.
TEST(DvdrwUpdate, TimedOutSwitchOnAspiIsNotJudgedByAnEarlierSense) {
  const emu::RunRecord r =
      ScenarioBuilder("win98")
          .Answers({6, 7})
          .Set("aspi", {{"adapters", {"ESDI_506", "NTMAPHLP"}}})
          .DefinitionRow(B10Row(1, "0x100C"))
          .File(kNormalFile, DvdrwPart())
          .Drive({{"at", "ha0:t0"}, {"faults", {{{"cdb", "3b05"}, {"reply", "timeout"}}}}})
          .Run();
  EXPECT_TRUE(Has(r, "\nNow internal re-flashing...\nFailed to move to the normal mode."))
      << r.console;
  EXPECT_EQ(r.aspi_blocks_reused, 0u);
  EXPECT_EQ(r.exit_code, 1);
}

// The pass-through path: a drive that cannot be opened leaves no sense of an
// earlier command in gCmd.gSns, nor in the record GetErrInfo reads it from.
TEST(DvdrwUpdate, PassThroughDriveThatCannotBeOpenedLeavesNoSense) {
  test::Win32World w(R"({"os":"winxp","drives":[{"at":"D:"}]})");
  ASSERT_EQ(w.found, 1);
  ASSERT_EQ(ResultOf(TestUnitReady(0, 1000)), CmdResult::kCheckCondition);  // no disc: 02/3A/00
  ASSERT_EQ(gCmd.gSns[2], 0x02);
  gCmd.drvid[0].Drive = 'Q';  // a letter with no device behind it
  EXPECT_EQ(ResultOf(TestUnitReady(0, 1000)), CmdResult::kTransportFailure);
  EXPECT_EQ(gCmd.gSns[2], 0);
  GetErrInfo();
  EXPECT_EQ(gCmd.gErr, 0u);
}

}  // namespace
}  // namespace kelvaro
