// kelvaro: the Linux edition on the real Linux, over SG_IO.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "linux/linux_edition.h"
#include "linux/options.h"
#include "linux/real/real_linux_api.h"

int main(int argc, char** argv) {
  namespace le = kelvaro::linux_edition;
  le::LinuxOptions options;
  const std::vector<std::string> args(argv + 1, argv + argc);
  const std::string error = le::ParseLinuxOptions(args, std::getenv("KELVARO_DEVICE_DIR"), options);
  if (!error.empty()) {
    // The reason, and the usage line.
    const std::string usage(le::kLinuxUsage, std::string(le::kLinuxUsage).find('\n'));
    std::fprintf(stderr, "kelvaro: %s\n%s\n", error.c_str(), usage.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(le::kLinuxUsage, stdout);
    return 0;
  }
  le::RealLinuxApi api;
  return le::RunLinuxProgram(api, options);
}
