// The DVD-ROM update sends the drive nothing it did not mean to: no stale
// buffer bytes behind the image, and no command while a re-flash it posted
// is still running.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

const emu::CommandRecord* First(const emu::RunRecord& r, const std::string& prefix) {
  for (const auto& c : r.commands) {
    if (CdbHex(c).rfind(prefix, 0) == 0) return &c;
  }
  return nullptr;
}

// "CPU-A1" padded with zero bytes to its 16-byte field.
const std::string kCpuField = std::string("CPU-A1") + std::string(10, '\0');

// Model 8 reads its identity from the ROM at 1000h and from the image at
// 1010h, and has no read-back, so any image size fits it.
std::string Model8Scenario(const std::string& os, const std::string& at, unsigned size,
                           const Json& drive_more = Json::object()) {
  ScenarioBuilder scenario(os);
  if (os == "win98") scenario.Set("aspi", {{"adapters", {"ESDI_506"}}});
  scenario.DefinitionRow({{"file", "FIRM.HEX"},
                          {"vendor", "QUORLEN "},
                          {"product", "DVD-ROM QRR-814 "},
                          {"enter_key", "QUORLEN QRR-814 "},
                          {"revision", "1.07"},
                          {"ref_cpu", "CPU-A1"},
                          {"model", 8},
                          {"fw_size", size}});
  const Json image_fields = {{"0x1010", "QUORLEN QRR-814 "}, {"0x1020", kCpuField}};
  const Json rom_fields = {{"0x1000", "QUORLEN QRR-814 "}, {"0x1010", kCpuField}};
  scenario.File("FIRM.HEX", {{"hex_of", {{"size", size}, {"seed", 5}, {"fields", image_fields}}}});
  scenario.File("OLD.BIN", {{"bin_of", {{"size", size}, {"seed", 9}, {"fields", rom_fields}}}});
  Json drive = {{"at", at},
                {"kind", "dvdrom"},
                {"product", "DVD-ROM QRR-814"},
                {"revision", "1.06"},
                {"rom", "OLD.BIN"}};
  drive.update(drive_more);
  return scenario.Drive(drive).Text();
}

// Whole 32 KiB blocks reach past an image that is not a multiple of 32 KiB;
// what they carry there is erased flash, never what the buffer held before.
TEST(DvdromDriveSafety, BlocksPastTheImageCarryErasedBytes) {
  struct Case {
    std::string os, at;
    unsigned size;
    std::string trailer;  // the 16 bytes right behind the image
    std::size_t past;     // bytes the last full block sends behind those
  };
  const std::string tag_nt = "57494e20" + std::string(24, '0');  // "WIN " and zeros
  const Case cases[] = {
      {"winxp", "D:", 0x1C000, tag_nt, 0x3FF0},
      {"winxp", "D:", 0x21800, tag_nt, 0x67F0},
      {"dos", "ide0", 0x1C000, std::string(32, '0'), 0x3FF0},
  };
  for (const Case& c : cases) {
    const emu::RunRecord r = RunJson(Model8Scenario(c.os, c.at, c.size));
    ASSERT_EQ(r.exit_code, 0) << c.os << " " << c.size << ": " << r.console;
    ASSERT_TRUE(r.drives[0].trailer_hex.has_value());
    const std::string& beyond = *r.drives[0].trailer_hex;  // every byte past the ROM
    EXPECT_EQ(beyond.substr(0, 32), c.trailer) << c.os << " " << c.size;
    EXPECT_EQ(beyond.substr(32), std::string(2 * c.past, 'f')) << c.os << " " << c.size;
  }
}

// Windows 98 posts the re-flash and counts down 30 s. A drive that needs
// longer is waited for, once a second, before anything else is sent.
TEST(DvdromDriveSafety, PostedReflashThatOutlastsTheCountdownIsWaitedFor) {
  const emu::RunRecord r =
      RunJson(Model8Scenario("win98", "ha0:t0", 0x20000, {{"reflash_ms", 45000}}));
  ASSERT_EQ(r.exit_code, 0) << r.console;
  const emu::CommandRecord* reflash = First(r, "3b0142");
  ASSERT_NE(reflash, nullptr);
  ASSERT_EQ(r.commands.back().cdb[0], 0x12);  // the new revision's inquiry came last
  for (const auto& c : r.commands) {
    if (c.at_ms > reflash->at_ms) {
      EXPECT_GE(c.at_ms, reflash->at_ms + 45000) << CdbHex(c);
    }
  }
  EXPECT_TRUE(Has(r,
                  "\rRemaining time is 00sec\nThe drive is still re-flashing. Please wait."
                  "\rElapsed time is 31sec"));
  EXPECT_TRUE(Has(r, "\rElapsed time is 45sec\nNew Revision"));
  EXPECT_FALSE(Has(r, "Elapsed time is 46sec"));
  EXPECT_EQ(Count(r.console, "\rRemaining time is "), 30);
  EXPECT_TRUE(Has(r, "\nSuccess to update the firmware."));
  EXPECT_EQ(r.aspi_blocks_reused, 0u);
}

// One that never ends within the limit is ended, its request block taken
// back, and the update reported failed; nothing more reaches the drive.
TEST(DvdromDriveSafety, PostedReflashBeyondTheLimitFailsTheUpdate) {
  const emu::RunRecord r =
      RunJson(Model8Scenario("win98", "ha0:t0", 0x20000, {{"reflash_ms", 400000}}));
  EXPECT_TRUE(Has(r, "\rElapsed time is 120sec\r\nFailed to update FW."));
  EXPECT_FALSE(Has(r, "Elapsed time is 121sec"));
  EXPECT_FALSE(Has(r, "Success"));
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(CdbHex(r.commands.back()).rfind("3b0142", 0), 0u);
  EXPECT_EQ(r.aspi_blocks_reused, 0u);
  EXPECT_EQ(r.memory_blocks_at_exit, 0u);
}

}  // namespace
}  // namespace kelvaro
