// A Wine session whose prefix cannot be made: the run fails with the reason,
// and the session still ends cleanly, stopping only the servers it started.
// Wine itself is not needed: its tools here are programs that fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/wine/wine_runner.h"

namespace kelvaro::wine {
namespace {

namespace fs = std::filesystem;

TEST(WineSession, APrefixThatCannotBeMadeFailsEachRunAndTheSessionEndsCleanly) {
  WineTools tools;
  tools.loader = "/bin/false";
  tools.loader64 = "/bin/false";  // wineboot fails
  tools.wineserver = "/bin/true";
  const fs::path root = fs::path(KELVARO_WINE_RUNNER_TESTS) / "unmade-prefixes";
  fs::remove_all(root);
  const std::string scenario = KELVARO_WINE_SCENARIOS "/no-drive-winxp.json";
  {
    WineSession session(root.string(), tools);
    for (int attempt = 0; attempt < 2; ++attempt) {
      try {
        session.Run(scenario);
        ADD_FAILURE() << "a run without a prefix succeeded";
      } catch (const WineError& e) {
        EXPECT_NE(std::string(e.what()).find("wineboot could not make the prefix"),
                  std::string::npos)
            << e.what();
      }
    }
  }  // the session ends here
  EXPECT_FALSE(fs::exists(root / "winxp" / "kelvaro-prefix-ready"));
}

}  // namespace
}  // namespace kelvaro::wine
