// Scenario files: every field checked, the first bad one named, and the
// generated file contents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emu/scenario/file_content.h"
#include "emu/scenario/scenario_error.h"
#include "emu/scenario/scenario_parser.h"
#include "release/release_facts.h"

namespace kelvaro::emu {
namespace {

// field is the dotted path the error must name. An empty field is for text that fails as a whole,
// such as broken JSON, a non-object root or a number too large for a double like 1e999.
struct BadCase {
  const char* json;
  const char* field;
};

// gtest calls this to label each parameter in test names and failure output, showing the scenario
// text instead of raw bytes.
void PrintTo(const BadCase& c, std::ostream* os) {
  *os << c.json;
}

class BadScenarioTest : public testing::TestWithParam<BadCase> {};

// The parse must throw ScenarioError, and if it returns, the test fails. The message must also fit
// on one line, with no newline.
TEST_P(BadScenarioTest, NamesTheBadField) {
  try {
    ParseScenario(GetParam().json, ".");
    FAIL() << "accepted " << GetParam().json;
  } catch (const ScenarioError& e) {
    EXPECT_EQ(e.field(), GetParam().field) << e.what();
    EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos);
  }
}

// Notable paths: an os object missing minor is blamed on os itself, while an extra build key names
// os.build. A duplicate drive address names the second drive, drives[1]. Nine definition rows fail
// as a whole at definition. text together with size fails at the file, files.A. A file name
// containing a slash is refused.
INSTANTIATE_TEST_SUITE_P(
    Fields, BadScenarioTest,
    testing::Values(
        BadCase{R"({"os":"winxp","colour":1})", "colour"}, BadCase{R"({"os":7})", "os"},
        BadCase{R"({"codepage":1e999})", ""}, BadCase{R"({"os":"win7"})", "os"},
        BadCase{R"({"os":{"platform":2,"major":5}})", "os"},
        BadCase{R"({"os":{"platform":2,"major":5,"minor":1,"build":3}})", "os.build"},
        BadCase{R"({"codepage":"932"})", "codepage"}, BadCase{R"({"codepage":-1})", "codepage"},
        BadCase{R"({"answers":[6,3]})", "answers[1]"}, BadCase{R"({"answers":6})", "answers"},
        BadCase{R"({"drives":[{"kind":"dvdrw"}]})", "drives[0]"},
        BadCase{R"({"drives":[{"at":"C:"}]})", "drives[0].at"},
        BadCase{R"({"drives":[{"at":"ide4"}]})", "drives[0].at"},
        BadCase{R"({"drives":[{"at":"D:"},{"at":"D:"}]})", "drives[1].at"},
        BadCase{R"({"drives":[{"at":"D:","type":"5"}]})", "drives[0].type"},
        BadCase{R"({"drives":[{"at":"D:","vendor":"QUORLEN X"}]})", "drives[0].vendor"},
        BadCase{R"({"drives":[{"at":"D:","date":"05/10/2"}]})", "drives[0].date"},
        BadCase{R"({"drives":[{"at":"D:","disc":"open"}]})", "drives[0].disc"},
        BadCase{R"({"drives":[{"at":"D:","rom":"X.BIN"}]})", "drives[0].rom"},
        BadCase{R"({"drives":[{"at":"D:","speed":2}]})", "drives[0].speed"},
        BadCase{R"({"drives":[{"at":"D:","faults":[{"cdb":"3b0"}]}]})", "drives[0].faults[0].cdb"},
        BadCase{R"({"drives":[{"at":"D:","faults":[{"cdb":"3b","sense":"4/0/0"}]}]})",
                "drives[0].faults[0].sense"},
        BadCase{R"({"drives":[{"at":"D:","faults":[{"cdb":"3b","reply":"hang"}]}]})",
                "drives[0].faults[0].reply"},
        BadCase{R"({"files":{"A":{"text":"x","size":3}}})", "files.A"},
        BadCase{R"({"files":{"A":{"base64":"!!"}}})", "files.A.base64"},
        BadCase{R"({"files":{"A":{"dvdrw_part":{"version":"1.19 long text"}}}})",
                "files.A.dvdrw_part.version"},
        BadCase{R"({"files":{"A":{"hex_of":{"size":16,"fields":{"0x20":"x"}}}}})",
                "files.A.hex_of.fields.0x20"},
        BadCase{R"({"files":{"A":{"bin_of":{"size":64,"fields":{"0x0":"@sigModelZ"}}}}})",
                "files.A.bin_of.fields.0x0"},
        BadCase{R"({"files":{"sub/A":{"text":"x"}}})", "files.sub/A"},
        BadCase{R"({"registry":{"HKCU\\X":{}}})", "registry.HKCU\\X"},
        BadCase{R"({"registry":{"HKLM\\X":{"v":true}}})", "registry.HKLM\\X.v"},
        BadCase{R"({"aspi":{"adapters":["0123456789abcdefg"]}})", "aspi.adapters[0]"},
        BadCase{R"({"definition":[{"model":"0xZZ"}]})", "definition[0].model"},
        BadCase{R"({"definition":[{},{},{},{},{},{},{},{},{}]})", "definition"},
        BadCase{R"({"dos":{"alloc_fails":1}})", "dos.alloc_fails"},
        BadCase{R"({"os":"dos","args":[""]})", "args"},
        BadCase{R"({"os":"dos","args":["/T","A B"]})", "args"}, BadCase{R"([1,2])", ""},
        BadCase{R"({"os":)", ""}));

// With {}, the run is a Windows XP run: the os name resolves to platform 2, version 5.1, code page
// 437, with no ASPI layer, no drives and no definition table.
TEST(ScenarioParser, EmptyScenarioHasTheContractDefaults) {
  const Scenario s = ParseScenario("{}", ".");
  EXPECT_EQ(s.os.name, "winxp");
  EXPECT_EQ(s.os.platform, 2u);
  EXPECT_EQ(s.os.major, 5u);
  EXPECT_EQ(s.os.minor, 1u);
  EXPECT_EQ(s.codepage, 437u);
  EXPECT_FALSE(s.aspi.has_value());
  EXPECT_TRUE(s.drives.empty());
  EXPECT_FALSE(s.definition.has_value());
}

// Defaults depend on the kind. A drive without a kind gets the DVD-RW product, a date like
// 05/10/20 and kernel revision 0005. A dvdrom drive gets a four-digit-year date and an 8000 ms
// reflash. An ASPI address like ha0:t1 splits into adapter 0 and target 1, and ide3 gives IDE
// position 3.
TEST(ScenarioParser, DriveDefaultsFollowTheKind) {
  const Scenario s = ParseScenario(
      R"({"drives":[{"at":"D:"},{"at":"ha0:t1","kind":"dvdrom","vendor":"ABC"},{"at":"ide3"}]})",
      ".");
  ASSERT_EQ(s.drives.size(), 3u);
  const DriveSpec& rw = s.drives[0];
  EXPECT_EQ(rw.at.letter, 'D');
  EXPECT_EQ(rw.product, "DVD-RW  QRX-B10 ");
  EXPECT_EQ(rw.revision, "1.10");
  EXPECT_EQ(rw.date, "05/10/20");
  EXPECT_EQ(rw.kernel_revision, "0005");
  EXPECT_EQ(rw.type, 5);
  const DriveSpec& rom = s.drives[1];
  EXPECT_EQ(rom.at.kind, DriveAddress::Kind::kAspi);
  EXPECT_EQ(rom.at.adapter, 0);
  EXPECT_EQ(rom.at.target, 1);
  EXPECT_EQ(rom.vendor, "ABC     ");  // space-padded
  EXPECT_EQ(rom.date, "2005/10/20");
  EXPECT_EQ(rom.reflash_ms, 8000u);
  EXPECT_EQ(s.drives[2].at.kind, DriveAddress::Kind::kIde);
  EXPECT_EQ(s.drives[2].at.position, 3);
}

// Any numeric field may be written as a hex string. For example, "0x5A" reads as 90 and "0x200000"
// as 2097152.
TEST(ScenarioParser, NumbersMayBeHexStrings) {
  const Scenario s = ParseScenario(
      R"({"os":{"platform":1,"major":4,"minor":"0x5A"},
          "definition":[{"model":"0x100B","fw_size":"0x200000","rel_date":"0x20051201"}]})",
      ".");
  EXPECT_EQ(s.os.minor, 90u);
  ASSERT_TRUE(s.definition.has_value());
  EXPECT_EQ((*s.definition)[0].model, 0x100B);
  EXPECT_EQ((*s.definition)[0].fw_size, 0x200000);
  EXPECT_EQ((*s.definition)[0].rel_date, 0x20051201u);
}

// A fault with no reply defaults to check-condition, as the first entry shows. The others map name
// by name to their enum values.
TEST(ScenarioParser, FaultRepliesByTheirNames) {
  const Scenario s = ParseScenario(
      R"({"drives":[{"at":"D:","faults":[{"cdb":"00"},{"cdb":"00","reply":"check-condition"},
          {"cdb":"00","reply":"timeout"},{"cdb":"00","reply":"power-loss"},
          {"cdb":"00","reply":"no-answer-reset"},{"cdb":"00","reply":"power-off"}]}]})",
      ".");
  std::vector<FaultReply> replies;
  for (const FaultSpec& fault : s.drives.at(0).faults) replies.push_back(fault.reply);
  EXPECT_EQ(replies,
            (std::vector<FaultReply>{FaultReply::kCheckCondition, FaultReply::kCheckCondition,
                                     FaultReply::kTimeout, FaultReply::kPowerLoss,
                                     FaultReply::kNoAnswerReset, FaultReply::kPowerOff}));
}

// Text nested without end is refused at a bound, quickly and with little
// memory, rather than exhausting either.
TEST(ScenarioParser, DeepNestingIsRefused) {
  // 200000 levels hit the 64-level bound and are refused with that message. 60 levels pass the
  // bound and are read whole, so the failure then comes from the type check on comment.
  const std::string deep =
      R"({"comment":)" + std::string(200000, '[') + std::string(200000, ']') + "}";
  try {
    ParseScenario(deep, ".");
    FAIL() << "accepted";
  } catch (const ScenarioError& e) {
    EXPECT_NE(std::string(e.what()).find("nested deeper than 64 levels"), std::string::npos)
        << e.what();
  }
  const std::string shallow = R"({"comment":)" + std::string(60, '[') + std::string(60, ']') + "}";
  try {
    ParseScenario(shallow, ".");
    FAIL() << "accepted";
  } catch (const ScenarioError& e) {
    EXPECT_EQ(e.field(), "comment") << e.what();  // read whole: a comment is a string
  }
}

// A scenario names the release's files, version and dates by words, so that
// it runs the same against any release the programs were built for.
TEST(ScenarioParser, ReleaseWordsStandForTheReleasesTexts) {
  // A word is replaced only when it is the whole string. So @releaseFiles, and the @releaseVersion
  // inside its text, are kept literally. This applies to file names, file text and the drive's
  // revision and date.
  const Scenario s = ParseScenario(
      R"({"files":{"@releaseFile":{"text":"@releaseLongDate"},"@releaseKernelFile":{"text":"k"},
                   "@releaseFiles":{"text":"about @releaseVersion"}},
          "drives":[{"at":"D:","revision":"@releaseVersion","date":"@releaseDate"}]})",
      ".");
  const auto text = [&s](const std::string& name) {
    const Bytes& b = s.files.at(name);
    return std::string(b.begin(), b.end());
  };
  EXPECT_EQ(text(release::kFile), release::kLongDate);
  EXPECT_EQ(text(release::kKernelFile), "k");
  EXPECT_EQ(text("@releaseFiles"), "about @releaseVersion");  // not a word: kept
  EXPECT_EQ(s.drives[0].revision, release::kVersion);
  EXPECT_EQ(s.drives[0].date, release::kDate);

  // The word and the name it stands for, both given, are one file twice.
  try {
    // Once the word is resolved, the two keys name the same file, so the error names the resolved
    // file name, not the word.
    ParseScenario(std::string(R"({"files":{"@releaseFile":{"text":"a"},")") + release::kFile +
                      R"(":{"text":"b"}}})",
                  ".");
    FAIL() << "accepted the release's file twice";
  } catch (const ScenarioError& e) {
    EXPECT_EQ(e.field(), std::string("files.") + release::kFile) << e.what();
  }
}

// The header fields sit at fixed offsets, each padded with spaces. Version "1.2" gives the text
// "REV 0102", that is, major 01 and minor 02. With no seed or kernel version given, the part uses
// seed 1 and "0005".
TEST(FileContent, DvdrwPartCarriesItsHeaderFieldsPadded) {
  const Scenario s = ParseScenario(
      R"({"files":{"P":{"dvdrw_part":{"size":1024,"version":"1.2","letter":"K"}}}})", ".");
  const Bytes& part = s.files.at("P");
  ASSERT_EQ(part.size(), 1024u);
  auto text = [&](std::size_t offset, std::size_t n) {
    return std::string(part.begin() + static_cast<long>(offset),
                       part.begin() + static_cast<long>(offset + n));
  };
  EXPECT_EQ(text(0x60, 24), "QUORLEN DVD-RW  QRX-B10 ");
  EXPECT_EQ(text(0x90, 8), "1.2     ");
  EXPECT_EQ(text(0xB0, 8), "REV 0102");
  EXPECT_EQ(text(0xD0, 8), "GENERAL ");
  EXPECT_EQ(text(0xF0, 8), "GENERAL ");
  EXPECT_EQ(text(0x110, 1), "K");
  EXPECT_EQ(text(0x130, 8), release::kDate);  // the release's, unless given
  EXPECT_EQ(text(0x150, 4), "0005");
  // The payload around them is the seed's sequence.
  const Bytes payload = PseudoRandomBytes(1024, 1);
  EXPECT_EQ(Bytes(part.begin(), part.begin() + 0x60),
            Bytes(payload.begin(), payload.begin() + 0x60));
}

// base64 "AAEC/w==" decodes to 00 01 02 FF, and size 3 with fill 255 gives three FF bytes.
TEST(FileContent, PlainContents) {
  const Scenario s = ParseScenario(
      R"({"files":{"T":{"text":"abc"},"B":{"base64":"AAEC/w=="},"S":{"size":3,"fill":255}}})", ".");
  EXPECT_EQ(s.files.at("T"), (Bytes{'a', 'b', 'c'}));
  EXPECT_EQ(s.files.at("B"), (Bytes{0x00, 0x01, 0x02, 0xFF}));
  EXPECT_EQ(s.files.at("S"), (Bytes{0xFF, 0xFF, 0xFF}));
}

TEST(FileContent, IntelHexHasSegmentRecordsAndAnEndRecord) {
  // 0x10010 bytes cross one 64 KiB segment boundary, so the output needs two segment-address
  // records.
  Bytes image(0x10010, 0xAB);
  const Bytes hex = MakeIntelHex(image, 32);
  const std::string text(hex.begin(), hex.end());
  // The checksum is the two's complement of the byte sum. 02+00+00+02+00+00 is 04, giving FC. For
  // segment 1000 the sum is 14, giving EC. Segment 1000 shifted by four bits addresses 0x10000.
  EXPECT_EQ(text.substr(0, 17), ":020000020000FC\r\n");
  EXPECT_NE(text.find(":020000021000EC\r\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 13), ":00000001FF\r\n");
  // 0x10000 bytes in 32-byte records, then the 16 bytes of the second segment.
  EXPECT_NE(text.find(":10000000ABABABABABABABABABABABABABABABAB"), std::string::npos);
}

// The size limit of a hex_of file is checked before its text is made: the
// size known beforehand must be the size made.
TEST(FileContent, IntelHexSizeIsKnownBeforeTheTextIsMade) {
  // The sizes cover empty input, one byte and both sides of the 0x10000 segment boundary. The
  // record widths run from 1 byte to the 255-byte maximum that a record's length byte can hold.
  for (const std::uint32_t size : {0u, 1u, 16u, 0xFFFFu, 0x10000u, 0x10001u, 70000u}) {
    for (const int record_bytes : {1, 16, 255}) {
      EXPECT_EQ(IntelHexSize(size, record_bytes),
                MakeIntelHex(PseudoRandomBytes(size, 3), record_bytes).size())
          << size << " bytes, records of " << record_bytes;
    }
  }
}

}  // namespace
}  // namespace kelvaro::emu
