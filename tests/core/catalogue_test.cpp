// The message catalogue: where each style sends a text, which language and
// edition a text comes from, the fallback, and the argument limits.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "core/buffers.h"
#include "core/catalogue/catalogue.h"
#include "core/definition/definition.h"
#include "core/drive/drive_data.h"
#include "core/dvdrw/image_values.h"
#include "core/run/run_state.h"
#include "dos/dos_hooks.h"
#include "tests/support/emu_run.h"
#include "tests/support/fake_access_layer.h"

namespace kelvaro {
namespace {

using test::FakeAccessLayer;
using test::ToCp932;

// Message 28's English text: every style that writes to the console or a box must carry it
// unchanged.
constexpr char kNoTarget[] = "\r\nAvailable target is not found.";

// One display style for ShowMsgId: whether the text reaches the console, and the flags of the
// single box it must raise.
struct StyleCase {
  int style;
  bool console;
  unsigned box_flags;  // 0: no box
};

// Lets gtest name each parameter by its style in test output instead of dumping its bytes.
void PrintTo(const StyleCase& c, std::ostream* os) {
  *os << "style " << c.style;
}

class StyleTest : public testing::TestWithParam<StyleCase> {};

// The queued answer 6 must come back as ShowMsgId's result whenever the style raises a box.
TEST_P(StyleTest, SendsTheTextWhereTheStyleSays) {
  FakeAccessLayer fake;
  fake.answers = {6};
  const StyleCase c = GetParam();
  const int result = ShowMsgId(28, c.style);

  EXPECT_EQ(fake.console, c.console ? kNoTarget : "");
  if (c.box_flags == 0) {
    EXPECT_TRUE(fake.boxes.empty());
    EXPECT_EQ(result, 0);
  } else {
    ASSERT_EQ(fake.boxes.size(), 1u);
    EXPECT_EQ(fake.boxes[0].caption, "KELPIX");
    EXPECT_EQ(fake.boxes[0].text, kNoTarget);
    EXPECT_EQ(fake.boxes[0].flags, c.box_flags);
    EXPECT_EQ(result, 6);  // whatever the box answered
  }
}

// Styles 1 and 2 only raise a box, 16 to 18 raise a box and also write to the console, and 0, 3,
// 15 and -1 only write to the console. Under the button mask in terminal_questions, 0x21 has the
// OK/Cancel bits and 0x24 the Yes/No bits.
INSTANTIATE_TEST_SUITE_P(AllStyles, StyleTest,
                         testing::Values(StyleCase{0, true, 0}, StyleCase{1, false, 0x21},
                                         StyleCase{2, false, 0x24}, StyleCase{16, true, 0x10},
                                         StyleCase{17, true, 0x40}, StyleCase{18, true, 0x30},
                                         StyleCase{3, true, 0}, StyleCase{15, true, 0},
                                         StyleCase{-1, true, 0}));

// Answers are used in queue order, so the first question gets 7 and the second gets 6. gDevn 2
// fills the count in the text.
TEST(ShowMsgId, QuestionReturnsTheAnswerAndWritesNoConsoleLine) {
  FakeAccessLayer fake;
  fake.answers = {7, 6};
  gRun.gDevn = 2;
  EXPECT_EQ(ShowMsgId(31, 2), 7);
  EXPECT_EQ(ShowMsgId(31, 2), 6);
  EXPECT_EQ(fake.console, "");
  EXPECT_EQ(fake.boxes[0].text,
            "\r\n2 target device(s) is found.\r\nDo you want to update all drives ?");
}

// gDevId 0 is shown to the user as drive No.1.
TEST(ShowMsgId, NumbersDrivesFromOne) {
  FakeAccessLayer fake;
  gRun.gDevId = 0;
  EXPECT_EQ(ShowMsgId(34, 0), 0);
  EXPECT_EQ(fake.console, "\r\nStart updating the device No.1.");
}

// Each code is tried under code pages 437 and 932 and then under the DOS hooks. 84 and 1000 lie
// past the catalogue, -1 lies before it, and the rest are codes with no text.
TEST(ShowMsgId, CodesWithoutTextShowTheFallbackInEveryLanguageAndEdition) {
  for (int code : {84, -1, 18, 29, 38, 43, 79, 1000}) {
    for (int code_page : {437, 932}) {
      FakeAccessLayer fake;
      gRun.gCodePage = code_page;
      ShowMsgId(code, 0);
      EXPECT_EQ(fake.console, "\r\nUnknow Message Code\r\n") << code << " " << code_page;
    }
    FakeAccessLayer fake;
    gHooks = &dos::DosHooks();
    ShowMsgId(code, 0);
    EXPECT_EQ(fake.console, "\r\nUnknow Message Code\r\n") << code << " DOS";
  }
}

TEST(ShowMsgId, CodePage932SelectsJapaneseAndEveryOtherEnglish) {
  const std::string japanese = ToCp932("\r\nこのﾌﾟﾛｸﾞﾗﾑで利用可能なﾄﾞﾗｲﾌﾞがありません。");
  // Code pages 1252, 437 and 0 all fall back to the English text.
  for (int code_page : {932, 1252, 437, 0}) {
    FakeAccessLayer fake;
    gRun.gCodePage = code_page;
    ShowMsgId(28, 0);
    EXPECT_EQ(fake.console, code_page == 932 ? japanese : kNoTarget) << code_page;
  }
}

TEST(ShowMsgId, JapaneseTextsKeepTheirEscapesAndDoubleByteBackslashes) {
  FakeAccessLayer fake;
  gRun.gCodePage = 932;
  // "能" is 0x94 0x5C in code page 932: its trail byte is not an escape.
  gRun.gDevn = 3;
  // gDevn 3 becomes the "3台" in the first message.
  ShowMsgId(31, 0);
  ShowMsgId(59, 0);
  EXPECT_EQ(
      fake.console,
      ToCp932("\r\nこのﾌﾟﾛｸﾞﾗﾑで利用可能なﾄﾞﾗｲﾌﾞが3台見つかりました。\r\n"
              "すべてのﾄﾞﾗｲﾌﾞを自動的にｱｯﾌﾟﾃﾞｰﾄしますか？") +
          ToCp932("\r\nｺﾝﾋﾟｭｰﾀを再起動して下さい。\r\n(\"はい(Y)\"を選択するとPCを再起動します)"));
}

TEST(ShowMsgId, EveryCatalogueCodeHasItsTextInBothLanguages) {
  // The codes without text; every other code from 0 to 83 has a text in both
  // languages, the two written for this program (62 Japanese, 76 English)
  // included.
  const std::set<int> empty = {18, 29, 38, 43, 79};
  // Sets the Windows hooks explicitly, because other tests leave the DOS hooks in gHooks and this
  // test builds no FakeAccessLayer.
  gHooks = &win32::Win32Hooks();
  for (int code_page : {437, 932}) {
    for (int code = 0; code <= 83; ++code) {
      gRun.gCodePage = code_page;
      // A code counts as having no text when MessageFormat returns a string equal to
      // kFallbackText.
      const bool fallback = std::strcmp(MessageFormat(code), kFallbackText) == 0;
      EXPECT_EQ(fallback, empty.count(code) == 1) << "code " << code << " cp " << code_page;
    }
  }
  // Resets the code page so later tests start from English.
  gRun.gCodePage = 0;
}

TEST(ShowMsgId, FileNameIsCutToTwelveCharacters) {
  FakeAccessLayer fake;
  // A 17-character name: only the first 12 characters, "R5508771.119", may appear in the message.
  std::strcpy(gDrive.gFwFile, "R5508771.119EXTRA");
  ShowMsgId(11, 0);
  EXPECT_EQ(fake.console, "\r\nFailed to load binary file.\r\n(File Name : R5508771.119)");
}

// Message 82 shows exactly 24, 5 and 8 characters of each field when the
// fields hold that many, and a shorter text ends at its first zero byte.
TEST(ShowMsgId, ConfirmationShowsFixedWidthFields) {
  FakeAccessLayer fake;
  unsigned char image[0x200];
  std::memset(image, 'x', sizeof image);
  // The image holds vendor and product at 0x60 (24 characters), the version at 0x90 (5 characters)
  // and the date at 0x130 (8 characters). The trailing "MORE" and 'x' filler must never show.
  std::memcpy(image + 0x60, "QUORLEN DVD-RW  QRX-B10 MORE", 28);
  std::memcpy(image + 0x90, "1.19 MORE", 9);
  std::memcpy(image + 0x130, "05/12/01MORE", 12);
  gImage.pText = image;
  std::memset(gDrive.gInq, 'y', sizeof gDrive.gInq);
  std::memcpy(gDrive.gInq + 8, "QUORLEN DVD-RW  QRX-B10 ", 24);
  std::memcpy(gDrive.gInq + 32, "1.10", 4);
  // This zero byte makes "From" show "1.10" and then one separator space, while the image's
  // 5-character "1.19 " gives "To" two spaces. Dates written as "05/10/20" come out as
  // "2005/10/20".
  gDrive.gInq[36] = 0;  // the fifth revision character is a zero byte: text ends
  std::memcpy(gDrive.gInq + 37, "05/10/20", 8);

  ShowMsgId(82, 0);
  EXPECT_EQ(fake.console,
            "\r\nDo you want to update the F/W\r\nFrom : QUORLEN DVD-RW  QRX-B10  1.10 (2005/10/20)"
            "\r\nTo : QUORLEN DVD-RW  QRX-B10  1.19  (2005/12/01)");
  // Clears the pointer so no later test reads this stack array.
  gImage.pText = nullptr;
}

TEST(ShowMsgId, VersionMessagesShowFourCharacters) {
  FakeAccessLayer fake;
  // Only the first four characters, "1.19", are shown, never the 'X'.
  std::memcpy(gImage.fNrmlVer, "1.19X", 5);
  ShowMsgId(45, 0);
  EXPECT_EQ(fake.console, "\nFW is already Ver1.19.");
}

TEST(ShowMsgId, DosEditionPrintsItsOwnTextsAndNeverAsks) {
  FakeAccessLayer fake;
  gHooks = &dos::DosHooks();
  gRun.gCodePage = 932;  // the DOS edition has no Japanese table
  std::memcpy(gDrive.gRevision, "1.07", 4);
  std::memcpy(gImage.fNrmlVer, "9.99 ", 5);
  std::strcpy(gDrive.gFwFile, "R5508771.119");

  EXPECT_EQ(ShowMsgId(46, 2), 0);  // a question: printed, answered 0
  ShowMsgId(11, 16);
  ShowMsgId(71, 0);
  ShowMsgId(62, 0);  // no text in this edition
  EXPECT_TRUE(fake.boxes.empty());
  // DOS texts break lines with "\n" alone, but the fallback keeps its "\r\n".
  EXPECT_EQ(fake.console,
            "\nAfter you change the firmware to ver1.07, \nyou can not change the firmware to old "
            "version.\nDo you proceed to update ?"
            "\nFailed to load binary file.\n(File Name : R5508771.119)"
            "\nThe firmware of target drive is not correct F/W.\nThis F/W is not supported by this "
            "program."
            "\r\nUnknow Message Code\r\n");
}

// The DOS confirmation shows no date fields. The revision "1.10 " is read from inquiry offset 32,
// right after the 24 vendor and product characters.
TEST(ShowMsgId, DosConfirmationHasNoDates) {
  FakeAccessLayer fake;
  gHooks = &dos::DosHooks();
  unsigned char image[0x200] = {};
  std::memcpy(image + 0x60, "QUORLEN DVD-RW  QRX-B10 ", 24);
  std::memcpy(image + 0x90, "1.19 ", 5);
  gImage.pText = image;
  std::memcpy(gDrive.gInq + 8, "QUORLEN DVD-RW  QRX-B10 1.10 ", 29);
  ShowMsgId(82, 0);
  EXPECT_EQ(fake.console,
            "\nDo you want to update the F/W\nFrom : QUORLEN DVD-RW  QRX-B10  1.10 \nTo : QUORLEN "
            "DVD-RW  QRX-B10  1.19 ");
  gImage.pText = nullptr;
}

TEST(ShowFileError, WritesTheCauseInHexadecimal) {
  FakeAccessLayer fake;
  ShowFileError(2);
  ShowFileError(10);
  ShowFileError(14);
  // Causes are written in lowercase hexadecimal, so 10 shows as "a" and 14 as "e".
  EXPECT_EQ(fake.console,
            "\r\nFile Exception Error 2 : File not found"
            "\r\nFile Exception Error a : Hardware I/O error"
            "\r\nFile Exception Error e : Reach to end of file");
}

TEST(ShowFileError, CausesOutsideTheTableWriteNothing) {
  FakeAccessLayer fake;
  // The table covers causes 1 to 14. Zero, 15, negative and large values write nothing at all.
  for (int cause : {0, 15, -1, 256}) ShowFileError(cause);
  EXPECT_EQ(fake.console, "");
}

}  // namespace
}  // namespace kelvaro
