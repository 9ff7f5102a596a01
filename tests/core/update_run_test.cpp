// The update run over the drives the access layer reports, on an access layer
// with no transport: the questions, the family dispatch, the refusal on
// Windows 95/98/Me and the ways out.
#include <gtest/gtest.h>

#include <vector>

#include "core/definition/definition.h"
#include "core/definition/definition_override.h"
#include "core/run/run_state.h"
#include "core/run/update_run.h"
#include "tests/support/fake_access_layer.h"
#include "win32/exit_status.h"
#include "win32/platform_flags.h"

namespace kelvaro {
namespace {

using test::FakeAccessLayer;
using win32::gWin32;

// Every run's console starts with these bytes. The tests compare prefixes against this constant,
// and the Japanese code-page case checks it too, so the banner is not translated.
constexpr char kBanner[] = "\n/// Kelvaro Ver2.33H\n";

// Builds a definition row with only the model and revision filled in. Every other field keeps its
// default, so the run's family dispatch turns only on these two.
DefRow Row(int model, const char* revision = "") {
  DefRow row;
  row.model = model;
  row.revision = revision;
  return row;
}

// A definition whose first row names a family, for the run's dispatch.
class RunWithRows {
 public:
  // The override holds the address of rows_, so the run sees these rows only while this object
  // lives.
  explicit RunWithRows(std::vector<DefRow> rows) : rows_(std::move(rows)) {
    SetDefinitionOverride(&rows_);
  }
  // Drops the override on scope exit, so the rows never leak into a later test.
  ~RunWithRows() { SetDefinitionOverride(nullptr); }

 private:
  std::vector<DefRow> rows_;
};

// With no RunWithRows and the fake's default drive count, nothing is found. The run ends with exit
// status 1, one message box, and one init and one end call on the access layer.
TEST(UpdateRun, NoTargetEndsWithMessage28AndExitCode1) {
  FakeAccessLayer fake;
  EXPECT_EQ(win32::ExitStatusOf(RunUpdate()), 1);
  EXPECT_EQ(fake.console, std::string(kBanner) + "\r\nAvailable target is not found.");
  ASSERT_EQ(fake.boxes.size(), 1u);
  EXPECT_EQ(fake.boxes[0].flags, 0x40u);
  EXPECT_EQ(fake.init_calls, 1);
  EXPECT_EQ(fake.end_calls, 1);
}

// A single drive skips the question for all, so no box is shown and gAllAuto stays 0.
TEST(UpdateRun, OneDriveIsConfirmedPerDriveWithoutTheQuestionForAll) {
  RunWithRows rows({Row(0x2000)});
  FakeAccessLayer fake;
  fake.drives = 1;
  EXPECT_EQ(win32::ExitStatusOf(RunUpdate()), 0);
  EXPECT_EQ(gRun.gAllAuto, 0);
  EXPECT_TRUE(fake.boxes.empty());
  EXPECT_EQ(fake.end_calls, 1);
}

// Each answer gets a fresh fake, while the same rows stay installed. Answer 6 sets gAllAuto to 1
// and answer 7 leaves it at 0. The box text carries the drive count, here 3.
TEST(UpdateRun, AnswerToTheQuestionForAllDecidesPerDriveConfirmation) {
  RunWithRows rows({Row(0x2000)});
  for (int answer : {6, 7}) {
    FakeAccessLayer fake;
    fake.drives = 3;
    fake.answers = {answer};
    RunUpdate();
    ASSERT_EQ(fake.boxes.size(), 1u);
    EXPECT_EQ(fake.boxes[0].flags, 0x24u);
    EXPECT_EQ(fake.boxes[0].text,
              "\r\n3 target device(s) is found.\r\nDo you want to update all drives ?");
    EXPECT_EQ(gRun.gAllAuto, answer == 6 ? 1 : 0);
  }
}

// Model 0x2000's family has no update procedure. Each drive still gets its "Start updating" line,
// numbered from 1, but no per-drive box, no summary and no wait follow.
TEST(UpdateRun, FamilyWithoutProcedureVisitsEveryDriveAndShowsNoSummary) {
  RunWithRows rows({Row(0x2000)});
  FakeAccessLayer fake;
  fake.drives = 3;
  fake.answers = {7};
  EXPECT_EQ(win32::ExitStatusOf(RunUpdate()), 0);
  EXPECT_EQ(fake.console, std::string(kBanner) +
                              "\r\nStart updating the device No.1."
                              "\r\nStart updating the device No.2."
                              "\r\nStart updating the device No.3.");
  EXPECT_EQ(fake.boxes.size(), 1u);  // the question for all, nothing after
  EXPECT_EQ(fake.waited_ms, 0);
  EXPECT_EQ(fake.end_calls, 1);
}

// Code page 932 changes the texts after the banner, but not the banner itself.
TEST(UpdateRun, JapaneseSystemKeepsTheBannerEnglish) {
  FakeAccessLayer fake;
  fake.code_page = 932;
  RunUpdate();
  // sizeof kBanner counts the terminating null, so subtracting 1 compares exactly the banner's
  // characters.
  EXPECT_EQ(fake.console.substr(0, sizeof kBanner - 1), kBanner);
  EXPECT_NE(fake.console, std::string(kBanner) + "\r\nAvailable target is not found.");
}

// The one DVD-ROM model that must not be updated below 1.08 on Windows
// 95/98/Me is refused before any drive is touched.
class Win9xRefusalTest : public testing::Test {
 protected:
  // rows is local, so the override ends when Run returns. That happens only after ExitStatusOf has
  // read the outcome. Two drives and a yes to the question for all mean a refusal must come before
  // either drive is started.
  int Run(int model, const char* revision, int if_value) {
    RunWithRows rows({Row(model, revision)});
    fake_.drives = 2;
    fake_.answers = {6};
    // Going by the test names, 1 stands for ASPI and 0 for pass-through.
    gWin32.gIf = if_value;  // as start-up would have chosen the transport
    return win32::ExitStatusOf(RunUpdate());
  }
  FakeAccessLayer fake_;
};

// Refusal: exit status 1, the Windows 98/Me text, no drive started, and the end call still made
// once.
TEST_F(Win9xRefusalTest, Model9Below108OnAspiIsRefused) {
  EXPECT_EQ(Run(9, "1.07", 1), 1);
  EXPECT_NE(fake_.console.find("\r\nThis program does not support updating this model on Windows "
                               "98 and Windows Me.\r\nPlease try to update on Windows XP or "
                               "Windows 2000."),
            std::string::npos);
  EXPECT_EQ(fake_.console.find("Start updating"), std::string::npos);
  // The first box is the question for all; the second, with flags 0x40, is the refusal.
  ASSERT_EQ(fake_.boxes.size(), 2u);
  EXPECT_EQ(fake_.boxes[1].flags, 0x40u);
  EXPECT_EQ(fake_.end_calls, 1);
}

// Revision 1.08 on the same transport passes the check, and both drives proceed to exit status 0.
TEST_F(Win9xRefusalTest, OtherVersionsModelsAndTransportsGoOn) {
  EXPECT_EQ(Run(9, "1.08", 1), 0);
  EXPECT_EQ(fake_.console.find("Windows 98"), std::string::npos);
}

TEST_F(Win9xRefusalTest, PassThroughIsNeverRefused) {
  EXPECT_EQ(Run(9, "1.07", 0), 0);
  EXPECT_EQ(fake_.console.find("Windows 98"), std::string::npos);
}

TEST_F(Win9xRefusalTest, OtherModelIsNeverRefused) {
  EXPECT_EQ(Run(3, "1.07", 1), 0);
  EXPECT_EQ(fake_.console.find("Windows 98"), std::string::npos);
}

}  // namespace
}  // namespace kelvaro
