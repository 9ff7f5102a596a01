// KELVARO.COM's command line: /T FILE (or --trace FILE) names the command
// trace, anything else is left alone as before, and /T without a name is
// said once while the update goes on unchanged.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dos/command_line.h"
#include "tests/support/emu_run.h"
#include "tests/support/record_queries.h"

namespace kelvaro {
namespace {

struct Tail {
  const char* text;
  const char* trace;
  bool without_name;
};

TEST(DosCommandLine, TakesTheTraceFileAndLeavesTheRest) {
  const std::string longest(127, 'X');
  const Tail cases[] = {
      {"", "", false},
      {" /T TRACE.TXT", "TRACE.TXT", false},
      {"/t a:\\RUN.LOG\r", "a:\\RUN.LOG", false},
      {"\t--trace   C:\\K.TRC  ", "C:\\K.TRC", false},
      {" /X /T T1 /Y", "T1", false},
      {" /TRACE.TXT", "", false},  // not the option: a word of its own
      {" --Trace T1", "", false},
      {" /T", "", true},
      {" /T   ", "", true},
  };
  for (const Tail& c : cases) {
    const dos::DosOptions o = dos::ParseDosCommandLine(c.text, std::strlen(c.text));
    EXPECT_STREQ(o.trace, c.trace) << c.text;
    EXPECT_EQ(o.trace_without_name, c.without_name) << c.text;
  }
  // A name as long as DOS's whole tail is cut to fit, never past the buffer.
  const std::string tail = "/T " + longest;
  const dos::DosOptions o = dos::ParseDosCommandLine(tail.data(), tail.size());
  EXPECT_EQ(std::string(o.trace), longest.substr(0, dos::kCommandTailSize - 1));
}

TEST(DosCommandLine, TraceWithoutANameIsSaidOnceAndTheUpdateGoesOn) {
  const std::string drive =
      R"("files":{"R5508771.119":{"dvdrw_part":{}}},"drives":[{"at":"ide0"}]})";
  const emu::RunRecord plain = test::RunJson(R"({"os":"dos",)" + drive);
  const emu::RunRecord r = test::RunJson(R"({"os":"dos","args":["/T"],)" + drive);
  const std::string said =
      "\nThe command trace needs a file name (/T FILE); the run goes on without it.";
  EXPECT_EQ(test::Count(r.console, said), 1);
  EXPECT_EQ(r.console.substr(said.size()), plain.console);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.drives[0].revision, "1.19");
}

}  // namespace
}  // namespace kelvaro
