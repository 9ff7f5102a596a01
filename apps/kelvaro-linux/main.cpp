// kelvaro: the Linux edition on the real Linux, over SG_IO.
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
  // A wrong command line is said (on standard error) by the run itself,
  // before it touches anything.
  le::ParseLinuxOptions(args, std::getenv("KELVARO_DEVICE_DIR"), options);
  le::RealLinuxApi api;
  return le::RunLinuxProgram(api, options);
}
