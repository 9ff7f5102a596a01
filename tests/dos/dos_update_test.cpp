// The DOS edition end to end on the emulated PC: positions, updates of both
// families, the timer's restoration on every way out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emu/drives/drive_model.h"
#include "emu/scenario/scenario_parser.h"
#include "release/release_facts.h"
#include "tests/support/emu_run.h"
#include "tests/support/record_queries.h"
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
using test::With;

// A DOS PC with the normal part `part` beside the program and `drives`.
std::string WithPart(const std::vector<Json>& drives, const Json& part = DvdrwPart()) {
  // Files are added before drives, and drives in the order given. The list order is the order the
  // emulated positions are listed in.
  ScenarioBuilder scenario("dos");
  scenario.File(release::kFile, part);
  for (const Json& drive : drives) scenario.Drive(drive);
  return scenario.Text();
}

// Checks the PIT divisor and mode values and that the INT 8 vector was put back.
void ExpectTimerRestored(const emu::RunRecord& r) {
  ASSERT_TRUE(r.pc.has_value());
  EXPECT_EQ(r.pc->timer_divisor, 0u);
  EXPECT_EQ(r.pc->timer_mode, 0x36);
  EXPECT_TRUE(r.pc->int8_restored);
  // One end-of-interrupt per tick, also on those the BIOS handler ends.
  EXPECT_EQ(r.pc->stray_eois, 0u);
}

// ide1 is the primary slave, shown as ID = 1. rfind at position 0 checks that the console begins
// with the banner.
TEST(DosUpdate, UpdatesTheQrxB10OnThePrimarySlave) {
  const std::string json = WithPart({{{"at", "ide1"}}});
  const emu::RunRecord r = RunJson(json);
  ASSERT_EQ(r.exit_code, 0) << r.console;
  EXPECT_EQ(r.console.rfind("\n/// Kelvaro Ver2.33H\n", 0), 0u);
  EXPECT_TRUE(Has(r,
                  "\nID = 1 : QUORLEN  DVD-RW  QRX-B10  1.10 05/10/20"
                  "\nStart updating the slave drive on primary IDE."));
  // 64 pieces of 0x8000 bytes make up the 0x200000-byte part. Each percentage is i*100/64
  // truncated, for example piece 1 gives 1 and piece 63 gives 98, before the final 100%.
  std::string progress = "\n";
  for (int i = 0; i < 64; ++i) {
    progress += "\rProcessing " + std::to_string(i * 0x8000 * 100 / 0x200000) + "%          ";
  }
  progress += "\rProcessing 100% --> Data transfer complete\r\nNow Internal re-flashing...";
  EXPECT_TRUE(Has(r, progress));
  EXPECT_TRUE(Has(r, "\nSuccess to update the firmware."));
  EXPECT_TRUE(r.boxes.empty());

  // All 64 pieces go over ATAPI. A single further command finishes the update, with an 80,000 ms
  // time-out.
  const auto pieces = With(r, "3b07f0");
  ASSERT_EQ(pieces.size(), 64u);
  for (const auto* p : pieces) EXPECT_EQ(p->transport, "atapi");
  const auto normal = With(r, "3b05ff");
  ASSERT_EQ(normal.size(), 1u);
  EXPECT_EQ(normal[0]->timeout_ms, 80000u);

  // The whole part went through the one 256 KB buffer, a piece at a time.
  ASSERT_TRUE(r.pc.has_value());
  EXPECT_EQ(r.pc->far_alloc_peak, 0x40000u);
  // The drive's stored image hashes the same as the part file, so every piece arrived intact and
  // in order.
  const emu::Bytes file = emu::ParseScenario(json, ".").files.at(release::kFile);
  EXPECT_EQ(r.drives[0].normal_sha256, emu::Sha256Hex(file.data(), file.size()));
  ExpectTimerRestored(r);
  EXPECT_GT(r.pc->fast_timer_ticks, 0u);
  EXPECT_EQ(r.memory_blocks_at_exit, 0u);
  EXPECT_EQ(r.handles_at_exit, 0u);
}

// ide0 holds a CD-ROM of another kind and ide2 a hard disk (type 0). Only ide1 and ide3 count as
// targets: two ID lines, the primary slave before the secondary one, and both end on the released
// version.
TEST(DosUpdate, UpdatesTheTargetsOfAllFourPositionsInOrder) {
  const emu::RunRecord r = RunJson(WithPart({
      {{"at", "ide0"}, {"kind", "other"}, {"vendor", "OTHERCO"}, {"product", "CD-ROM CDR-52"}},
      {{"at", "ide1"}},
      {{"at", "ide2"},
       {"kind", "other"},
       {"type", 0},
       {"vendor", "DISKCO"},
       {"product", "HARD DISK"}},
      {{"at", "ide3"}},
  }));
  ASSERT_EQ(r.exit_code, 0) << r.console;
  EXPECT_EQ(Count(r.console, "\nID = "), 2);
  const std::size_t first = r.console.find("\nStart updating the slave drive on primary IDE.");
  const std::size_t second = r.console.find("\nStart updating the slave drive on secondary IDE.");
  EXPECT_NE(first, std::string::npos);
  EXPECT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
  EXPECT_EQ(Count(r.console, "\nSuccess to update the firmware."), 2);
  EXPECT_EQ(r.drives[1].revision, release::kVersion);
  EXPECT_EQ(r.drives[3].revision, release::kVersion);
  EXPECT_TRUE(r.boxes.empty());
  EXPECT_FALSE(Has(r, "Update operation is completed."));  // no summary in this edition
}

// No drives and no part file give exit status 1 and just two lines. No commands are sent, and
// under 50 ms of virtual time passes.
TEST(DosUpdate, EmptyPositionsFailAtOnce) {
  const emu::RunRecord r = RunJson(ScenarioBuilder("dos").Text());
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.console, "\n/// Kelvaro Ver2.33H\n\nAvailable target is not found.");
  EXPECT_TRUE(r.commands.empty());
  EXPECT_LT(r.virtual_ms, 50u);  // four enumerations without waiting for their 1 s
  ExpectTimerRestored(r);
}

// The failed far allocation ends the run before the fast timer ever ticks. The timer state must
// still read as restored.
TEST(DosUpdate, BufferThatCannotBeHadEndsBeforeTheTimerIsTouched) {
  const emu::RunRecord r = RunJson(
      ScenarioBuilder("dos").Set("dos", {{"alloc_fails", true}}).Drive({{"at", "ide0"}}).Text());
  EXPECT_EQ(r.exit_code, 1);  // nothing was done: a batch file must see a failure
  EXPECT_EQ(r.console, "\n/// Kelvaro Ver2.33H\n\nBuffer Allocate Error !");
  ASSERT_TRUE(r.pc.has_value());
  EXPECT_EQ(r.pc->fast_timer_ticks, 0u);
  ExpectTimerRestored(r);
  EXPECT_TRUE(r.commands.empty());
}

// The third piece fails. It starts at 2 × 0x8000 = 0x10000, the offset printed, and the run ends
// with exit status 1.
TEST(DosUpdate, StoppedRunRestoresTheTimerToo) {
  const emu::RunRecord r = RunJson(
      WithPart({{{"at", "ide0"}, {"faults", Json::array({{{"cdb", "3b07f0"}, {"nth", 3}}})}}}));
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(Has(r, "\nFailed to update. (offset = 010000)"));
  EXPECT_FALSE(Has(r, "Success"));
  ExpectTimerRestored(r);
}

// The drive reports its kernel revision after the transfer, and that is not taken as success: exit
// status 1.
TEST(DosUpdate, DriveStillInItsKernelIsNotReportedAsUpdated) {
  const emu::RunRecord r = RunJson(WithPart({{{"at", "ide0"}, {"stay_in_kernel", 1}}}));
  EXPECT_TRUE(Has(r,
                  "\nNew Revision    >> QUORLEN DVD-RW  QRX-B10  0005  05/06/01"
                  "\nThe drive is still in its kernel mode: the firmware was not updated."));
  EXPECT_FALSE(Has(r, "Success to update the firmware."));
  EXPECT_EQ(r.exit_code, 1);
  ExpectTimerRestored(r);
}

// Drive-side refusals exit with 0, while problems with the part file exit with 1. In every case no
// piece is sent, no box is shown and the timer is restored.
TEST(DosUpdate, RefusalsPrintTheEditionsOwnLines) {
  struct Case {
    Json drive;  // the fields that differ from the QRX-B10 at ide0
    Json files;
    std::string console;
    int exit_code;
  };
  const Json part = {{release::kFile, DvdrwPart()}};
  for (const Case& c : {
           Case{{{"hw", "REV 0103"}},
                part,
                "\nHardware Revision is not macthed. \nFilename = " + std::string(release::kFile) +
                    " [FW = REV 0103 : File = REV 0102]",
                0},
           Case{{{"kernel_oem", "OEMCORP"}},
                part,
                "\nModel name of kernel is not macthed.\nCurrent FW = OEMCORP  : File = GENERAL ",
                0},
           Case{{{"revision", release::kVersion}, {"date", release::kDate}},
                part,
                "\nFW is already latest version.",
                0},
           Case{{{"disc", "ready"}},
                part,
                "\nDisc is inserted into DVD-RW.\nPlease eject a disc.",
                0},
           Case{{{"faults", Json::array({{{"cdb", "00"}, {"sense", "04/40/00"}}})}},
                part,
                "\nError : Unknown Error is occurred. 04 - 40 - 00",
                0},
           Case{Json::object(),
                {{release::kFile, DvdrwPart({{"date", "05/11/30"}})}},
                "\n" + std::string(release::kFile) +
                    " is too old time stamp.\nFailed to load binary normal file.",
                1},
           Case{Json::object(),
                {{release::kFile, DvdrwPart({{"letter", "X"}})}},
                "\n" + std::string(release::kFile) + " is illegal normal file.",
                1},
           Case{Json::object(),
                {{release::kFile, DvdrwPart({{"kernel_oem", "OEMCORP"}})}},
                "\n" + std::string(release::kFile) + " is not correct F/W file.",
                1},
           Case{Json::object(),
                {{"OTHER.BIN", {{"size", 4}}}},
                "\nFailed to load binary normal file.",
                1},
       }) {
    ScenarioBuilder scenario("dos");
    // Each case supplies its own files in place of WithPart's default part.
    for (const auto& [name, content] : c.files.items()) scenario.File(name, content);
    // The case's drive fields are merged over a QRX-B10 at ide0, overriding any key they share.
    Json drive = {{"at", "ide0"}};
    drive.update(c.drive);
    const emu::RunRecord r = RunJson(scenario.Drive(drive).Text());
    EXPECT_TRUE(Has(r, c.console)) << c.console << "\n---\n" << r.console;
    EXPECT_EQ(r.exit_code, c.exit_code) << c.console;
    // No command starting with 3b07 means no piece of any part was sent.
    EXPECT_TRUE(With(r, "3b07").empty()) << c.console;
    EXPECT_TRUE(r.boxes.empty());
    ExpectTimerRestored(r);
  }
}

// The kernel part is 131072 bytes with a read error at byte 70000. Pieces of 0x8000 start at 0,
// 32768 and 65536, so the third piece fails. Its offset, 65536, is printed as 10000h, and exactly
// two pieces were sent.
TEST(DosUpdate, KernelPartGoesPieceByPieceFromTheFile) {
  Json kernel = DvdrwPart({{"letter", "K"}, {"size", 131072}, {"kernel_version", "0006"}});
  kernel["read_error_at"] = 70000;
  const emu::RunRecord r = RunJson(ScenarioBuilder("dos")
                                       .DefinitionRow({{"file", release::kFile},
                                                       {"oem", "GENERAL "},
                                                       {"vendor", "QUORLEN "},
                                                       {"product", "DVD-RW  QRX-B10 "},
                                                       {"upg_type", 0},
                                                       {"model", "0x100B"},
                                                       {"rel_date", "0x20051201"}})
                                       .File(release::kFile, DvdrwPart())
                                       .File(release::kKernelFile, kernel)
                                       .Drive({{"at", "ide0"}})
                                       .Text());
  // The third piece cannot be read: two pieces were sent before.
  EXPECT_TRUE(Has(r, "\nFailed to load binary kernel file.(offset = 10000h)"));
  EXPECT_EQ(With(r, "3b07fe").size(), 2u);
  EXPECT_EQ(r.exit_code, 1);
  ExpectTimerRestored(r);
}

// A DOS DVD-ROM update, model 3 with read-back.
std::string DvdromScenario() {
  // Pads "CPU-A1" with ten nulls to a 16-byte field.
  const std::string cpu = std::string("CPU-A1") + std::string(10, '\0');
  // The ROM and the image share these two fields. The image also carries "1.07" at 0x2000, where
  // the drive's rom_revision_offset of 8192 points.
  const Json rom_fields = {{"0x1000", "QUORLEN QRR-814 "}, {"0x1010", cpu}};
  Json image_fields = rom_fields;
  image_fields["0x2000"] = "1.07";
  return ScenarioBuilder("dos")
      .DefinitionRow({{"file", "FIRM.HEX"},
                      {"vendor", "QUORLEN "},
                      {"product", "DVD-ROM QRR-814 "},
                      {"enter_key", "QUORLEN QRR-814 "},
                      {"revision", "1.07"},
                      {"ref_cpu", "CPU-A1"},
                      {"model", 3},
                      {"fw_size", "0x20000"}})
      .File("FIRM.HEX", {{"hex_of", {{"size", 131072}, {"seed", 5}, {"fields", image_fields}}}})
      .File("OLD.BIN", {{"bin_of", {{"size", 131072}, {"seed", 9}, {"fields", rom_fields}}}})
      .Drive({{"at", "ide2"},
              {"kind", "dvdrom"},
              {"product", "DVD-ROM QRR-814"},
              {"revision", "1.06"},
              {"rom", "OLD.BIN"},
              {"rom_revision_offset", 8192},
              {"reflash_ms", 9000}})
      .Text();
}

// ide2 is the secondary master, ID = 2. The update must end on revision 1.07, and none of the
// DVD-RW remaining-time texts may appear.
TEST(DosUpdate, DvdromUpdateWithItsOwnTexts) {
  const emu::RunRecord r = RunJson(DvdromScenario());
  ASSERT_EQ(r.exit_code, 0) << r.console;
  EXPECT_TRUE(Has(r,
                  "\nID = 2 : QUORLEN  DVD-ROM QRR-814  1.06 2005/10/20"
                  "\nStart updating the master drive on secondary IDE."));
  EXPECT_TRUE(Has(r, "\r\nF/W file load success."));
  EXPECT_TRUE(
      Has(r, "\nNow updating the firmware....\nDO NOT turn off power, DO NOT restart the PC !!!"));
  EXPECT_TRUE(Has(r, "\nSuccess to update the firmware."));
  EXPECT_FALSE(Has(r, "Remaining time"));
  // The disc stop, with its time-out of 0, never reaches the drive.
  EXPECT_TRUE(With(r, "1b").empty());
  // One re-flash command, with a 32,000 ms time-out.
  const auto reflash = With(r, "3b0142");
  ASSERT_EQ(reflash.size(), 1u);
  EXPECT_EQ(reflash[0]->timeout_ms, 32000u);
  // Polled every 100 ms: it is seen done within a poll of the drive's 9 s.
  const auto after = With(r, "3c0180");
  // Nine read-back commands follow the re-flash. The sixth must come between 11,000 and 11,150 ms
  // after it.
  ASSERT_EQ(after.size(), 1u + 4u + 4u);
  EXPECT_GE(after[5]->at_ms - reflash[0]->at_ms, 9000u + 2000u);
  EXPECT_LE(after[5]->at_ms - reflash[0]->at_ms, 9000u + 100u + 2000u + 50u);
  // No tag behind the image in this edition; nothing stale either.
  EXPECT_EQ(r.drives[0].trailer_hex, std::string(32, '0'));
  EXPECT_EQ(r.drives[0].revision, "1.07");
  ExpectTimerRestored(r);
}

}  // namespace
}  // namespace kelvaro
