// KELVARO.COM's command line: /T FILE (or --trace FILE) names the command
// trace, and /T without a name is said once while the update goes on
// unchanged.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dos/dos_options.h"
#include "release/release_facts.h"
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
    dos::DosOptions o;
    dos::ParseDosCommandLine(c.text, std::strlen(c.text), o);
    EXPECT_STREQ(o.trace, c.trace) << c.text;
    EXPECT_EQ(o.trace_without_name, c.without_name) << c.text;
  }
  // A tail longer than DOS ever hands over is read up to DOS's 127
  // characters, and the name never reaches past its buffer.
  const std::string tail = "/T " + std::string(200, 'X');
  dos::DosOptions o;
  dos::ParseDosCommandLine(tail.data(), tail.size(), o);
  EXPECT_EQ(std::string(o.trace), std::string(dos::kCommandTailSize - 1 - 3, 'X'));
}

TEST(DosCommandLine, TraceWithoutANameIsSaidOnceAndTheUpdateGoesOn) {
  const std::string drive =
      R"("files":{"@releaseFile":{"dvdrw_part":{}}},"drives":[{"at":"ide0"}]})";
  const emu::RunRecord plain = test::RunJson(R"({"os":"dos",)" + drive);
  const emu::RunRecord r = test::RunJson(R"({"os":"dos","args":["/T"],)" + drive);
  const std::string said =
      "\nThe command trace needs a file name (/T FILE); the run goes on without it.";
  EXPECT_EQ(test::Count(r.console, said), 1);
  EXPECT_EQ(r.console.substr(said.size()), plain.console);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.drives[0].revision, release::kVersion);
}

}  // namespace
}  // namespace kelvaro
