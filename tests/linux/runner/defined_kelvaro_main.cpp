// kelvaro-defined: the Linux kelvaro with the update definition of the
// scenario named by KELVARO_SGIO_SCENARIO in place of the built-in one, so
// that a run on emulated drives can update drives the release does not cover
// (the DVD-ROM readers). Everything else is kelvaro: the same Linux edition
// over the same RealLinuxApi and command line.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/definition/definition.h"
#include "core/definition/definition_override.h"
#include "emu/scenario/scenario_parser.h"
#include "linux/linux_edition.h"
#include "linux/options.h"
#include "linux/real/real_linux_api.h"

int main(int argc, char** argv) {
  namespace le = kelvaro::linux_edition;
  const char* path = std::getenv("KELVARO_SGIO_SCENARIO");
  std::optional<std::vector<kelvaro::DefRow>> rows;
  try {
    if (path == nullptr) throw std::runtime_error("KELVARO_SGIO_SCENARIO is not set");
    rows = kelvaro::emu::LoadScenarioFile(path).definition;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kelvaro-defined: %s\n", e.what());
    return 2;
  }
  le::LinuxOptions options;
  const std::vector<std::string> args(argv + 1, argv + argc);
  le::ParseLinuxOptions(args, std::getenv("KELVARO_DEVICE_DIR"), options);
  if (rows) kelvaro::SetDefinitionOverride(&*rows);
  le::RealLinuxApi api;
  return le::RunLinuxProgram(api, options);
}
