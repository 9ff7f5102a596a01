// The program on the emulated Windows with no drive it can update: the whole
// run, console byte for byte, and the report.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "emu/report/report_json.h"
#include "emu/report/text_decoding.h"
#include "tests/support/emu_run.h"

namespace kelvaro {
namespace {

using test::RunJson;

// Every console expectation below starts with these exact bytes, so the message under test is
// compared by concatenating it after the banner.
constexpr char kBanner[] = "\n/// Kelvaro Ver2.33H\n";

// With no drives in the scenario the run stops with exit code 1. The same message goes to the
// console after the banner and, without the banner, to a single box. answers_exhausted stays false
// because the run did not use up the scenario's scripted answers.
TEST(NoTarget, EnglishRunEndsWithOneInformationBox) {
  const emu::RunRecord r = RunJson(R"({"os":"winxp"})");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.console, std::string(kBanner) + "\r\nAvailable target is not found.");
  ASSERT_EQ(r.boxes.size(), 1u);
  EXPECT_EQ(r.boxes[0].caption, "KELPIX");
  EXPECT_EQ(r.boxes[0].flags, 64u);
  EXPECT_EQ(r.boxes[0].answer, 1);
  EXPECT_EQ(r.boxes[0].text, "\r\nAvailable target is not found.");
  EXPECT_FALSE(r.answers_exhausted);
}

// The expected bytes come from converting the UTF-8 literal with ToCp932, so console and box are
// compared as code page 932 bytes and not as UTF-8.
TEST(NoTarget, JapaneseSystemShowsMessage28InCodePage932) {
  const emu::RunRecord r = RunJson(R"({"os":"winxp","codepage":932})");
  const std::string message = test::ToCp932("\r\nこのﾌﾟﾛｸﾞﾗﾑで利用可能なﾄﾞﾗｲﾌﾞがありません。");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.console, std::string(kBanner) + message);
  ASSERT_EQ(r.boxes.size(), 1u);
  EXPECT_EQ(r.boxes[0].text, message);
}

// Only the exit code and the console are checked here. Streaming os into each failure message
// identifies which version broke.
TEST(NoTarget, EveryWindowsVersionEndsTheSameWay) {
  for (const char* os : {"win95", "win98", "winme", "winnt4", "win2000", "win2003", "vista"}) {
    const emu::RunRecord r = RunJson(std::string(R"({"os":")") + os + "\"}");
    EXPECT_EQ(r.exit_code, 1) << os;
    EXPECT_EQ(r.console, std::string(kBanner) + "\r\nAvailable target is not found.") << os;
  }
}

// Windows Vista and later start the program without administrator rights
// unless it is raised: its drives do not open, and the user is told why in
// one line before message 28, in the system's language. No command reaches
// the drive.
TEST(NoTarget, WithoutAdministratorRightsSaysWhyBeforeMessage28) {
  // Each case pairs a code page with the refusal line and message 28 as they should appear in that
  // code page's bytes.
  struct Case {
    unsigned codepage;
    std::string line;
    std::string message28;
  };
  const Case cases[] = {
      {437, "\r\nAccess to the drives was denied: run this program as an administrator.",
       "\r\nAvailable target is not found."},
      {932,
       test::ToCp932("\r\nﾄﾞﾗｲﾌﾞへのｱｸｾｽが拒否されました。このﾌﾟﾛｸﾞﾗﾑを管理者として実行して"
                     "ください。"),
       test::ToCp932("\r\nこのﾌﾟﾛｸﾞﾗﾑで利用可能なﾄﾞﾗｲﾌﾞがありません。")}};
  // Two drives are listed, yet none is found because they cannot be opened. The console holds the
  // rights line and then message 28, while the box holds message 28 alone.
  for (const Case& c : cases) {
    const emu::RunRecord r = RunJson(R"({"os":"vista","codepage":)" + std::to_string(c.codepage) +
                                     R"(,"windows":{"not_administrator":true},)"
                                     R"("drives":[{"at":"D:"},{"at":"G:"}]})");
    EXPECT_EQ(r.exit_code, 1) << c.codepage;
    EXPECT_EQ(r.console, std::string(kBanner) + c.line + c.message28) << c.codepage;
    ASSERT_EQ(r.boxes.size(), 1u);
    EXPECT_EQ(r.boxes[0].text, c.message28);
    // An empty command list shows that nothing was sent to either drive.
    EXPECT_TRUE(r.commands.empty());
  }
  // With the rights, the same drives are found and nothing is said.
  const emu::RunRecord raised =
      RunJson(R"({"os":"vista","windows":{"not_administrator":false},"drives":[{"at":"D:"}]})");
  // Both checks are needed: the absence of the word alone would also pass if no drive were found,
  // so a non-empty command list proves the drive was reached.
  EXPECT_EQ(raised.console.find("administrator"), std::string::npos);
  EXPECT_FALSE(raised.commands.empty());
}

// console_hex keeps the raw code page 932 bytes, while console is the same text decoded to UTF-8,
// as the literal on the next line shows. at_ms is checked only for presence because its value
// depends on timing.
TEST(Report, HoldsTheContractFields) {
  const emu::RunRecord r = RunJson(
      R"({"os":"winxp","codepage":932,"drives":[{"at":"E:","kind":"other","vendor":"OTHERCO"}]})");
  const auto report = nlohmann::json::parse(emu::ReportJson(r));
  EXPECT_EQ(report["exit_code"], 1);
  EXPECT_EQ(report["console_hex"], emu::HexOf(r.console));
  EXPECT_EQ(report["console"],
            "\n/// Kelvaro Ver2.33H\n\r\nこのﾌﾟﾛｸﾞﾗﾑで利用可能なﾄﾞﾗｲﾌﾞがありません。");
  ASSERT_EQ(report["boxes"].size(), 1u);
  const auto& box = report["boxes"][0];
  EXPECT_EQ(box["caption"], "KELPIX");
  EXPECT_EQ(box["style"], 17);
  EXPECT_EQ(box["flags"], 64);
  EXPECT_EQ(box["answer"], 1);
  EXPECT_EQ(box["text_hex"], emu::HexOf(r.boxes[0].text));
  EXPECT_TRUE(box.contains("at_ms"));
  EXPECT_TRUE(report["commands"].is_array());
  ASSERT_EQ(report["drives"].size(), 1u);
  EXPECT_EQ(report["drives"][0]["at"], "E:");
  EXPECT_EQ(report["answers_exhausted"], false);
  EXPECT_TRUE(report["virtual_ms"].is_number_unsigned());
}

// 0x82 ends the input where code page 932 expects a second byte, so it decodes to U+FFFD, which is
// EF BF BD in UTF-8, and the A is kept.
TEST(Report, DecodesInvalidCodePage932BytesAsReplacementCharacters) {
  EXPECT_EQ(emu::DecodeConsoleText("A\x82", 932), "A\xEF\xBF\xBD");
  EXPECT_EQ(emu::DecodeConsoleText("\xE9", 437), "\xC3\xA9");
}

}  // namespace
}  // namespace kelvaro
