// The DVD-ROM update end to end on the emulated Windows: identity from the
// ROM, block transfer with its tag, re-flash with countdown, read-back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emu/drives/drive_model.h"
#include "emu/scenario/scenario_parser.h"
#include "tests/support/emu_run.h"
#include "tests/support/record_queries.h"
#include "tests/support/scenario_builder.h"

namespace kelvaro {
namespace {

using test::CdbHex;
using test::Count;
using test::Has;
using test::Json;
using test::RunJson;
using test::ScenarioBuilder;
using test::With;

// "CPU-A1" and the zero bytes that fill the 16-byte CPU field behind it.
const std::string kCpuField = std::string("CPU-A1") + std::string(10, '\0');

// Builds the scenario's definition row, which the refusal cases show is checked against the drive.
// The defaults describe the 1.07 release for a QRR-814. `enter_key` must equal the 16-byte model
// field at 1000h of both the drive's ROM and the image. Changing it alone to "QUORLEN QRR-815 "
// gives "Model code is not matched". `fw_size` 0x20000 is 131072, the size every image here is
// built with.
Json Definition(const std::string& product = "DVD-ROM QRR-814 ", int model = 3,
                const std::string& enter_key = "QUORLEN QRR-814 ") {
  return {{"file", "FIRM.HEX"},     {"vendor", "QUORLEN "}, {"product", product},
          {"enter_key", enter_key}, {"revision", "1.07"},   {"ref_cpu", "CPU-A1"},
          {"model", model},         {"fw_size", "0x20000"}};
}

// An image of 128 KiB from `seed` with the identity at 1000h and `revision`
// at 2000h, as "hex_of" or "bin_of".
Json Image(const std::string& kind, int seed, const std::string& revision,
           const std::string& model = "QUORLEN QRR-814 ", const std::string& cpu = kCpuField) {
  // Keys are hex offsets into the image: a 16-byte model field at 1000h, the 16-byte CPU field
  // right after it at 1010h, and the revision text at 2000h.
  const Json fields = {{"0x1000", model}, {"0x1010", cpu}, {"0x2000", revision}};
  // Two images with the same seed, size and fields come out with the same bytes. That is why
  // FIRM.HEX and IMAGE.BIN (both seed 5) can be compared, while OLD.BIN (seed 9) differs.
  return {{kind, {{"size", 131072}, {"seed", seed}, {"fields", fields}}}};
}

// A text file of these lines.
Json Text(const std::string& text) {
  // Raw lines, so a test can hand-write HEX records, including broken ones.
  return {{"text", text}};
}

// The release (FIRM.HEX, and the same image as IMAGE.BIN for comparison)
// and the drive's present ROM (OLD.BIN), with `extra` files beside them.
Json Files(const Json& firm = Image("hex_of", 5, "1.07"), const Json& extra = Json::object()) {
  // IMAGE.BIN repeats only the default FIRM.HEX. When `firm` is replaced, IMAGE.BIN no longer
  // describes the release, and the tests that do this do not compare against it.
  Json files = {{"FIRM.HEX", firm},
                {"IMAGE.BIN", Image("bin_of", 5, "1.07")},
                {"OLD.BIN", Image("bin_of", 9, "1.06")}};
  // `update` overwrites keys that are already present, so `extra` can replace one of the three
  // files as well as add new ones such as G6PATCH.HEX.
  files.update(extra);
  return files;
}

// A QRR-814 at `at` on ROM 1.06, with the fields of `more` added or changed.
Json Drive(const std::string& at, const Json& more = Json::object()) {
  // `rom_revision_offset` 8192 is 2000h, where Image writes the revision. "1.06" here matches the
  // revision that OLD.BIN carries there.
  Json drive = {{"at", at},           {"kind", "dvdrom"}, {"product", "DVD-ROM QRR-814"},
                {"revision", "1.06"}, {"rom", "OLD.BIN"}, {"rom_revision_offset", 8192}};
  drive.update(more);
  return drive;
}

// Returns the scenario as JSON text, so the same text can be run and also parsed again by Sha.
std::string Scenario(const std::string& os, const Json& drive, const Json& files = Files(),
                     const Json& definition = Definition()) {
  ScenarioBuilder scenario(os);
  // Only Windows 98 gets an ASPI adapter list; the other systems reach the drive by its drive
  // letter.
  if (os == "win98") scenario.Set("aspi", {{"adapters", {"ESDI_506"}}});
  scenario.DefinitionRow(definition);
  // `items()` walks the object in key order; each entry becomes one file of the emulated disk.
  for (const auto& [name, content] : files.items()) scenario.File(name, content);
  return scenario.Drive(drive).Text();
}

// Parses the scenario again to get the exact bytes the emulator generates for `file`, then hashes
// them. `at` throws if the scenario has no such file.
std::string Sha(const std::string& json, const std::string& file) {
  // "." is the base directory used to resolve file entries.
  const emu::Bytes bytes = emu::ParseScenario(json, ".").files.at(file);
  return emu::Sha256Hex(bytes.data(), bytes.size());
}

// On Windows XP the tool reads the identity, the old ROM, flashes, and reads the ROM back. The
// drive must end up holding IMAGE.BIN's bytes and revision 1.07.
TEST(DvdromUpdate, NtFamilyUpdatesFromTheHexFile) {
  const std::string json = Scenario("winxp", Drive("D:"));
  const emu::RunRecord r = RunJson(json);
  ASSERT_EQ(r.exit_code, 0) << r.console;

  // The CDBs are hex strings: bytes 3-5 hold the buffer offset and bytes 6-8 the length. For
  // example, 3c0180 001000 000040 00 reads 40h bytes at 1000h.
  const auto rom_reads = With(r, "3c0180");
  ASSERT_EQ(rom_reads.size(), 1u + 4u + 4u);                 // identity, read-back before and after
  EXPECT_EQ(CdbHex(*rom_reads[0]), "3c018000100000004000");  // 64 bytes from 1000h
  // The identity read has a 5 s time-out, far shorter than the 60 s default seen on the disc stop.
  EXPECT_EQ(rom_reads[0]->timeout_ms, 5000u);
  // Index 8 is the last read-back after the flash: offset 18000h, length 8000h. Together with 0h,
  // 8000h and 10000h this covers the 20000h-byte ROM.
  EXPECT_EQ(CdbHex(*rom_reads[8]), "3c018001800000800000");

  // Two update-mode commands are sent; the first one waits at most 1 s.
  const auto update_mode = With(r, "3b0130");
  ASSERT_EQ(update_mode.size(), 2u);
  EXPECT_EQ(update_mode[0]->timeout_ms, 1000u);
  std::vector<std::string> blocks;
  // Four 32 KiB blocks cover 0 to 1FFFFh. The fifth starts at 1F000h with length 1010h, which is 4
  // KiB plus 16 bytes.
  for (const auto* c : With(r, "3b01ff")) blocks.push_back(CdbHex(*c));
  EXPECT_EQ(blocks, (std::vector<std::string>{"3b01ff00000000800000", "3b01ff00800000800000",
                                              "3b01ff01000000800000", "3b01ff01800000800000",
                                              "3b01ff01f00000101000"}));
  // Exactly one re-flash command is sent, and it waits up to 30 s.
  const auto reflash = With(r, "3b0142");
  ASSERT_EQ(reflash.size(), 1u);
  EXPECT_EQ(reflash[0]->timeout_ms, 30000u);
  EXPECT_EQ(With(r, "1b0000")[0]->timeout_ms, 60000u);  // the disc stop: the default time-out

  // The countdown ends 30 s after the command was sent, whatever it took.
  EXPECT_TRUE(Has(r, "\rRemaining time is 01sec\rRemaining time is 00sec\r\nVerify") ||
              Has(r, "\rRemaining time is 01sec\rRemaining time is 00sec\nNew Revision"));
  // Index 5 is the first read after the re-flash, and it comes at least 32 s after it: the 30 s
  // countdown and 2 s more.
  EXPECT_GE(With(r, "3c0180")[5]->at_ms - reflash[0]->at_ms, 30000u + 2000u);
  EXPECT_TRUE(Has(r,
                  "\nNew Revision    >> QUORLEN DVD-ROM QRR-814  1.07  2005/10/20"
                  "\nSuccess to update the firmware.\r\nUpdate operation is completed."));

  // The image's tag ends up in the drive's 16-byte trailer, and the whole ROM hashes the same as
  // IMAGE.BIN.
  ASSERT_EQ(r.drives.size(), 1u);
  EXPECT_EQ(r.drives[0].trailer_hex, "57494e20000000000000000000000000");  // "WIN " and zeros
  EXPECT_EQ(r.drives[0].rom_sha256, Sha(json, "IMAGE.BIN"));
  EXPECT_EQ(r.drives[0].revision, "1.07");
}

// On Windows 98 through ASPI the re-flash is sent without waiting. The program counts down every
// second itself.
TEST(DvdromUpdate, Windows98PostsTheReflashAndCountsDownThirtySeconds) {
  const std::string json = Scenario("win98", Drive("ha0:t0"));
  const emu::RunRecord r = RunJson(json);
  ASSERT_EQ(r.exit_code, 0) << r.console;
  const auto reflash = With(r, "3b0142");
  ASSERT_EQ(reflash.size(), 1u);
  EXPECT_FALSE(reflash[0]->timeout_ms.has_value());  // posted: nothing waits for it
  // Thirty countdown lines, beginning at 29sec.
  EXPECT_EQ(Count(r.console, "\rRemaining time is "), 30);
  EXPECT_TRUE(Has(r, "\n\rRemaining time is 29sec"));
  // Here the gap is exactly 32 s, where on Windows XP it is only a lower bound.
  EXPECT_EQ(With(r, "3c0180")[5]->at_ms - reflash[0]->at_ms, 30000u + 2000u);
  EXPECT_EQ(r.drives[0].trailer_hex, "57494e32000000000000000000000000");  // "WIN2"
  EXPECT_EQ(r.drives[0].rom_sha256, Sha(json, "IMAGE.BIN"));
}

// Model 9 images carry their identity at 1F000h and 1F010h instead of 1000h. The reads are the
// 64-byte identity at 1000h, 64 bytes at 1C000h, and 32 bytes at 1F000h covering both signature
// fields. The 128 KiB read-back is never done.
TEST(DvdromUpdate, Model9HasNoReadBackAndATenSecondReflash) {
  const Json signature = {{"0x1F000", "@sigModelA"}, {"0x1F010", "@sigCpu"}};
  const Json files = {
      {"FIRM.HEX", {{"hex_of", {{"size", 131072}, {"seed", 5}, {"fields", signature}}}}},
      {"OLD.BIN", {{"bin_of", {{"size", 131072}, {"seed", 9}, {"fields", signature}}}}}};
  const emu::RunRecord r =
      RunJson(Scenario("winxp", Drive("D:"), files, Definition("DVD-ROM QRR-814 ", 9)));
  ASSERT_EQ(r.exit_code, 0) << r.console;
  std::vector<std::string> reads;
  for (const auto* c : With(r, "3c0180")) reads.push_back(CdbHex(*c));
  EXPECT_EQ(reads, (std::vector<std::string>{"3c018000100000004000", "3c018001c00000004000",
                                             "3c018001f00000002000"}));
  // A 10 s wait on the re-flash, in place of 30 s.
  EXPECT_EQ(With(r, "3b0142")[0]->timeout_ms, 10000u);
  EXPECT_EQ(Count(r.console, "\rRemaining time is "), 2);  // 8 s re-flash, then to 10 s
  EXPECT_TRUE(Has(r, "\rRemaining time is 00sec\nNew Revision"));
}

// The ROM and the release are built from the same seed, fields and revision, so the tool sees
// nothing to write. It says so in a message box, sends no 3b command at all, and exits with 0.
TEST(DvdromUpdate, RomThatAlreadyHoldsTheImageIsLeftAlone) {
  const Json files = {{"FIRM.HEX", Image("hex_of", 5, "1.07")},
                      {"OLD.BIN", Image("bin_of", 5, "1.07")}};
  const emu::RunRecord r = RunJson(Scenario("winxp", Drive("D:"), files));
  EXPECT_TRUE(Has(r, "\nFW is already latest version."));
  ASSERT_FALSE(r.boxes.empty());
  EXPECT_EQ(r.boxes.back().text, "\nFW is already latest version.");
  EXPECT_TRUE(With(r, "3b").empty());
  EXPECT_EQ(r.exit_code, 0);
}

// The QRR-716 on 1.06 also loads G6PATCH.HEX. Segment 2000h gives a base of 20000h, so the data
// record puts A0h-AFh at 20000h-2000Fh, past the 128 KiB image.
TEST(DvdromUpdate, G6PatchIsReadForTheQrr716OnRevision106) {
  // The patch window 20000h-20FFFh: a segment record and one data record.
  const Json patch = {
      {"G6PATCH.HEX",
       Text(":020000022000DC\r\n:10000000A0A1A2A3A4A5A6A7A8A9AAABACADAEAF78\r\n:00000001FF\r\n")}};
  // Unlike Drive(), this drive gives no `rom_revision_offset`.
  Json drive = {{"at", "D:"},
                {"kind", "dvdrom"},
                {"product", "DVD-ROM QRR-716"},
                {"revision", "1.06"},
                {"rom", "OLD.BIN"}};
  const Json definition = Definition("DVD-ROM QRR-716 ");
  const emu::RunRecord r =
      RunJson(Scenario("winxp", drive, Files(Image("hex_of", 5, "1.07"), patch), definition));
  // The trailer check below shows 57494e20 followed by A4h-AFh: the first four patch bytes are
  // covered by the 4-byte tag.
  EXPECT_TRUE(Has(r,
                  "\r\nF/W file load success.\nCurrent Revision>> QUORLEN DVD-ROM QRR-716  1.06 "
                  " 2005/10/20\r\nG6 Patch load success."));
  // The tag, then the patch bytes that lie behind it.
  EXPECT_EQ(r.drives[0].trailer_hex, "57494e20a4a5a6a7a8a9aaabacadaeaf");

  // The same drive and definition without G6PATCH.HEX: the run stops with exit code 1 before
  // sending any 3b command.
  const emu::RunRecord missing = RunJson(Scenario("winxp", drive, Files(), definition));
  EXPECT_TRUE(
      Has(missing, "\r\nFile Exception Error 2 : File not found\r\nFailed to load Patch file."));
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_TRUE(With(missing, "3b").empty());
}

// One refusal case: the printed `name`, the scenario text, text the console must contain, and the
// expected exit code.
struct Refusal {
  const char* name;
  std::string scenario;
  std::string console;
  int exit_code;
};

// gtest calls this overload when printing a parameter, so a failure names the case instead of
// dumping its bytes.
void PrintTo(const Refusal& c, std::ostream* os) {
  *os << c.name;
}

class DvdromRefusalTest : public testing::TestWithParam<Refusal> {};

// Every refusal must print its message, exit as expected, send no 3b command, and never print
// "Success".
TEST_P(DvdromRefusalTest, ShowsItsMessageAndWritesNothing) {
  const emu::RunRecord r = RunJson(GetParam().scenario);
  EXPECT_TRUE(Has(r, GetParam().console)) << r.console;
  EXPECT_EQ(r.exit_code, GetParam().exit_code);
  EXPECT_TRUE(With(r, "3b").empty());
  EXPECT_FALSE(Has(r, "Success"));
}

// The closing line added after most refusals. The exceptions are the not-recognised ROM, the
// already-current drive and the later HEX-parsing errors.
const std::string kStopped = "\r\nUpdate program is terminated by occuring an error.\r\n";

INSTANTIATE_TEST_SUITE_P(
    Identity, DvdromRefusalTest,
    testing::Values(
        Refusal{"already_current", Scenario("winxp", Drive("D:", {{"revision", "1.07"}})),
                "\nFW is already latest version.", 0},
        Refusal{"rom_model",
                Scenario("winxp", Drive("D:"), Files(),
                         Definition("DVD-ROM QRR-814 ", 3, "QUORLEN QRR-815 ")),
                "\nModel code is not matched." + kStopped, 1},
        Refusal{"rom_cpu",
                Scenario("winxp", Drive("D:"),
                         {{"FIRM.HEX", Image("hex_of", 5, "1.07")},
                          {"OLD.BIN", Image("bin_of", 9, "1.06", "QUORLEN QRR-814 ", "CPU-B2")}}),
                "\nCPU type is not matched." + kStopped, 1},
        Refusal{
            "image_model",
            Scenario("winxp", Drive("D:"), Files(Image("hex_of", 5, "1.07", "QUORLEN QRR-999 "))),
            "\nModel code is not matched." + kStopped, 1},
        Refusal{"image_cpu",
                Scenario("winxp", Drive("D:"),
                         Files(Image("hex_of", 5, "1.07", "QUORLEN QRR-814 ", "CPU-A1 extra"))),
                "\r\nSelected file is illegal fw file." + kStopped, 1},
        Refusal{"rom_not_recognised",
                Scenario("winxp", Drive("D:"),
                         {{"FIRM.HEX", Image("hex_of", 5, "1.07")},
                          {"OLD.BIN", {{"size", 131072}, {"fill", 255}}}}),
                // The last sense the drive gave, from the enumeration's probe of the
                // drive information block, which a DVD-ROM drive does not know.
                "\r\nError Code : 052400\nFailed to get a drive information.", 0},
        Refusal{
            "hex_missing",
            Scenario("winxp", Drive("D:"), {{"OLD.BIN", Image("bin_of", 9, "1.06")}}),
            "\r\nFile Exception Error 2 : File not found\r\nFailed to load HEX file." + kStopped,
            1},
        Refusal{
            "hex_no_colon",
            Scenario("winxp", Drive("D:"), Files(Text(":020000020000FC\r\n\r\n:00000001FF\r\n"))),
            "\r\nStart Charactor is not fouund.\r\nFailed to load HEX file.", 1},
        Refusal{
            "hex_not_hexadecimal",
            Scenario("winxp", Drive("D:"),
                     Files(Text(":020000020000FC\r\n:0400000001G20304F5\r\n"))),
            "\r\nStart Charactor is not fouund.\r\nLine 2 of FIRM.HEX: a field holds a character "
            "that is not a hexadecimal digit.\r\nFailed to load HEX file.",
            1},
        Refusal{
            "hex_short_line", Scenario("winxp", Drive("D:"), Files(Text(":0400000001020F\r\n"))),
            "\r\nStart Charactor is not fouund.\r\nLine 1 of FIRM.HEX: the line is shorter than "
            "its byte count needs.\r\nFailed to load HEX file.",
            1},
        Refusal{"hex_outside_image",
                Scenario("winxp", Drive("D:"), Files(Text(":020000022000DC\r\n:0100000001FE\r\n"))),
                "\r\nLine 2 of FIRM.HEX: its data would lie outside the 131072-byte image.", 1},
        Refusal{"hex_linear_address",
                Scenario("winxp", Drive("D:"),
                         Files(Text(
                             ":0400000001020304F2\r\n:020000040001F9\r\n:0400000005060708DE\r\n"))),
                "\r\nLine 2 of FIRM.HEX: a type 04 record (extended linear address) is not read; "
                "make the file with type 02 segment records.",
                1},
        Refusal{
            "hex_read_error",
            Scenario("winxp", Drive("D:"),
                     Files({{"hex_of", {{"size", 131072}, {"seed", 5}}}, {"read_error_at", 4000}})),
            "\r\nFile Exception Error a : Hardware I/O error\r\nFailed to load HEX file.", 1}));

// A posted re-flash whose completion never comes: the countdown runs out,
// and the program still lets go of the request's event before it exits.
TEST(DvdromUpdate, Windows98ReflashThatNeverCompletesLeavesNoEventBehind) {
  // The 3b0142 re-flash is made to time out, so no completion ever arrives.
  const emu::RunRecord r = RunJson(Scenario(
      "win98",
      Drive("ha0:t0", {{"faults", Json::array({{{"cdb", "3b0142"}, {"reply", "timeout"}}})}})));
  // The countdown still runs all 30 steps.
  EXPECT_EQ(Count(r.console, "\rRemaining time is "), 30);
  EXPECT_FALSE(Has(r, "Success"));
  // One handle is still open at exit, the same count left after a normal update.
  EXPECT_EQ(r.handles_at_exit, 1u);  // the ASPI library alone, as after an update
}

// The block at offset 65536 (10000h, the third 32 KiB block) fails with sense 03/0C/00. The sense
// is printed as 03-0c-00, no re-flash follows, and the exit code is 1.
TEST(DvdromUpdate, FailedBlockReportsItsSenseAndIsNeverASuccess) {
  const Json fault = {{"cdb", "3b01ff"}, {"offset", 65536}, {"sense", "03/0C/00"}};
  const emu::RunRecord r =
      RunJson(Scenario("winxp", Drive("D:", {{"faults", Json::array({fault})}})));
  EXPECT_TRUE(Has(r, "\nSense Code : 03-0c-00\r\nFailed to transfer the FW code." + kStopped));
  EXPECT_FALSE(Has(r, "Success"));
  EXPECT_TRUE(With(r, "3b0142").empty());
  EXPECT_EQ(r.exit_code, 1);
}

// A record of 1101 characters: a colon and 1100 zeros, beyond the 1023-character limit.
TEST(DvdromUpdate, LongHexLineIsRefusedWithItsNumber) {
  const std::string long_line = ":" + std::string(1100, '0');
  const emu::RunRecord r =
      RunJson(Scenario("winxp", Drive("D:"), Files(Text(":00000001FF\r\n" + long_line))));
  // The end record comes first: the long line is never read.
  EXPECT_FALSE(Has(r, "Line 2"));
  const emu::RunRecord bad =
      RunJson(Scenario("winxp", Drive("D:"), Files(Text(long_line + "\r\n"))));
  EXPECT_TRUE(Has(bad, "Line 1 of FIRM.HEX: the line is longer than 1023 characters."));
}

}  // namespace
}  // namespace kelvaro
