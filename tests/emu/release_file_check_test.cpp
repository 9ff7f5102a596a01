// A program that knows the release's files (their sizes and SHA-256) sends
// nothing to a drive when a file it would send is not the release's own,
// however well its header passes the checks; one that does not know them
// says so in its listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "release/release_facts.h"
#include "tests/support/record_queries.h"
#include "tests/support/scenario_builder.h"

namespace kelvaro {
namespace {

using test::DvdrwPart;
using test::FirstDriveAt;
using test::Has;
using test::Json;
using test::ScenarioBuilder;

// The kernel part's name: the normal part's with 0 as its 8th character.
std::string KernelFile() {
  std::string name = release::kFile;
  name[7] = '0';
  return name;
}

const Json kNormal = DvdrwPart();
const Json kKernel = DvdrwPart({{"letter", "K"}, {"size", 131072}});

// The release's row, sending the kernel part too when `with_kernel`.
Json Row(bool with_kernel) {
  return Json{{"file", release::kFile},
              {"oem", "GENERAL "},
              {"vendor", "QUORLEN "},
              {"product", release::kProduct},
              {"upg_type", with_kernel ? 0 : 1},
              {"model", "0x100B"},
              {"rel_date", "0x20051201"}};
}

// One drive on `os` given `normal` (and `kernel`, when not null) where the
// release's files are the emulator's default parts; `args` the command line.
emu::RunRecord RunWith(const std::string& os, const Json& normal, const Json& kernel,
                       const std::vector<std::string>& args = {}) {
  ScenarioBuilder scenario(os);
  scenario.Answers({6}).File(release::kFile, normal);
  Json release = {{release::kFile, kNormal}};
  if (!kernel.is_null()) {
    scenario.File(KernelFile(), kernel);
    release[KernelFile()] = kKernel;
  }
  scenario.Set("release_files", release).DefinitionRow(Row(!kernel.is_null()));
  if (!args.empty()) scenario.Set("args", args);
  return scenario.Drive({{"at", FirstDriveAt(os)}}).Run();
}

int WriteBuffers(const emu::RunRecord& r) {
  int n = 0;
  for (const auto& c : r.commands) n += c.cdb[0] == 0x3B ? 1 : 0;
  return n;
}

struct FileCase {
  const char* name;
  Json normal;
  Json kernel;       // null: the row sends no kernel part
  std::string says;  // the refusal's line, "" when the drive is updated
};

void PrintTo(const FileCase& c, std::ostream* os) {
  *os << c.name;
}

std::string Differs(const std::string& file, const std::string& what) {
  return file + " is not the release's file: expected " + what + ".";
}

class ReleaseFileCheck : public testing::TestWithParam<FileCase> {};

TEST_P(ReleaseFileCheck, RefusesTheDriveBeforeAnythingIsSent) {
  const FileCase& c = GetParam();
  for (const std::string os : {"winxp", "dos", "linux"}) {
    const emu::RunRecord r =
        RunWith(os, c.normal, c.kernel,
                os == "linux" ? std::vector<std::string>{"--yes"} : std::vector<std::string>{});
    if (c.says.empty()) {
      EXPECT_EQ(r.exit_code, 0) << os << ": " << test::Shown(r);
      EXPECT_EQ(r.drives[0].revision, release::kVersion) << os;
      continue;
    }
    EXPECT_TRUE(Has(r, c.says)) << os << ": " << test::Shown(r);
    EXPECT_EQ(WriteBuffers(r), 0) << os;
    EXPECT_EQ(r.drives[0].mode, "normal") << os;
    EXPECT_EQ(r.drives[0].revision, "1.10") << os;
    EXPECT_FALSE(Has(r, "Now updating")) << os;
    // A refused drive, as any other: the Linux program says none was changed.
    if (os == "linux") {
      EXPECT_EQ(r.exit_code, 3);
    }
  }
}

const std::string kFile = release::kFile;

INSTANTIATE_TEST_SUITE_P(
    Files, ReleaseFileCheck,
    testing::Values(FileCase{"the_release_files", kNormal, nullptr, ""},
                    FileCase{"the_release_files_with_kernel", kNormal, kKernel, ""},
                    // The kernel-part version text of a normal part: one byte no check reads.
                    FileCase{"one_byte_flipped", DvdrwPart({{"kernel_version", "0004"}}), nullptr,
                             kFile + " is not the release's file: expected SHA-256 "},
                    FileCase{"one_byte_longer", DvdrwPart({{"size", 2097153}}), nullptr,
                             Differs(kFile, "2097152 bytes, found 2097153")},
                    FileCase{"three_mib", DvdrwPart({{"size", 3145728}}), nullptr,
                             Differs(kFile, "2097152 bytes, found 3145728")},
                    FileCase{"right_header_other_body", DvdrwPart({{"seed", 2}}), nullptr,
                             kFile + " is not the release's file: expected SHA-256 "},
                    FileCase{"short_kernel_part", kNormal,
                             DvdrwPart({{"letter", "K"}, {"size", 65536}}),
                             Differs(KernelFile(), "131072 bytes, found 65536")},
                    FileCase{"kernel_part_of_another_body", kNormal,
                             DvdrwPart({{"letter", "K"}, {"size", 131072}, {"seed", 3}}),
                             KernelFile() + " is not the release's file: expected SHA-256 "}));

// The Linux program's JSON gives the refused drive as unchanged, with the
// line among its words.
TEST(ReleaseFileCheck, TheLinuxJsonSaysTheDriveIsUnchanged) {
  const emu::RunRecord r =
      RunWith("linux", DvdrwPart({{"size", 3145728}}), nullptr, {"--yes", "--json"});
  EXPECT_EQ(r.exit_code, 3);
  const Json doc = Json::parse(r.console);
  ASSERT_EQ(doc["drives"].size(), 1u);
  const Json& d = doc["drives"][0];
  EXPECT_EQ(d["outcome"], "unchanged");
  EXPECT_NE(std::find(d["words"].begin(), d["words"].end(),
                      Differs(kFile, "2097152 bytes, found 3145728")),
            d["words"].end())
      << d["words"].dump();
}

// Both digests are named, in full.
TEST(ReleaseFileCheck, NamesBothDigests) {
  const emu::RunRecord r = RunWith("winxp", DvdrwPart({{"seed", 2}}), nullptr);
  const std::string head = kFile + " is not the release's file: expected SHA-256 ";
  const std::size_t at = r.console.find(head);
  ASSERT_NE(at, std::string::npos) << r.console;
  const std::string rest = r.console.substr(at + head.size(), 64 + 8 + 64 + 1);
  EXPECT_EQ(rest.substr(64, 8), ", found ") << rest;
  EXPECT_NE(rest.substr(0, 64), rest.substr(72, 64));
  EXPECT_EQ(rest.back(), '.');
}

// The listing's verdict is the refusal, with its line.
TEST(ReleaseFileCheck, TheListingGivesTheRefusalAsTheVerdict) {
  const emu::RunRecord r = RunWith("winxp", DvdrwPart({{"size", 3145728}}), nullptr, {"--list"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(Has(
      r, "\r\n  Update      : refused: " + Differs(kFile, "2097152 bytes, found 3145728") + "\r\n"))
      << r.console;
  EXPECT_FALSE(Has(r, "not checked"));
  EXPECT_EQ(WriteBuffers(r), 0);

  const emu::RunRecord dos =
      RunWith("dos", kNormal, DvdrwPart({{"letter", "K"}, {"size", 65536}}), {"/l"});
  EXPECT_TRUE(Has(dos, "\n  Update      : refused: " +
                           Differs(KernelFile(), "131072 bytes, found 65536") + "\n"))
      << dos.console;
}

// A program built without the release's files says once that it does not
// check them, and otherwise lists as before.
TEST(ReleaseFileCheck, AListingWithoutTheFilesSaysTheyAreNotChecked) {
  for (const std::string os : {"winxp", "dos", "linux"}) {
    const emu::RunRecord r = ScenarioBuilder(os)
                                 .Set("args", {os == "dos" ? "/l" : "--list"})
                                 .File(release::kFile, kNormal)
                                 .Drive({{"at", FirstDriveAt(os)}})
                                 .Run();
    EXPECT_EQ(
        test::Count(test::Shown(r), "Image files: not checked (built without the release's files)"),
        release::kFilesChecked ? 0 : 1)
        << os << ": " << test::Shown(r);
    EXPECT_TRUE(Has(r, "1 drive(s) listed")) << os;
  }
}

}  // namespace
}  // namespace kelvaro
