#include "linux/options.h"

namespace kelvaro::linux_edition {

const char kLinuxUsage[] =
    "usage: kelvaro [--yes] [--list] [--devices DIR] [--trace FILE]\n"
    "\n"
    "Updates the firmware of the QUORLEN drives at /dev/sr0 .. /dev/sr15 with the\n"
    "firmware files in the current directory. Sending the update to a drive needs\n"
    "root or the CAP_SYS_RAWIO capability, and the drive must not be mounted.\n"
    "\n"
    "  --list         show every drive, the definition row that applies and what\n"
    "                 an update would do, sending only reading commands\n"
    "  --yes          answer Yes to every question (unattended runs); without it\n"
    "                 questions are asked on the terminal, and answered No when\n"
    "                 there is no terminal\n"
    "  --devices DIR  look for the drives' nodes sr0 .. sr15 in DIR instead of /dev\n"
    "                 (also KELVARO_DEVICE_DIR)\n"
    "  --trace FILE   write every command sent to a drive to FILE, one JSON line\n"
    "                 each, and the outcome last (kelvaro-emu --replay reads it)\n"
    "  --help         this text\n";

namespace {

std::string Parse(const std::vector<std::string>& args, const char* env_device_dir,
                  LinuxOptions& options) {
  if (env_device_dir != nullptr && *env_device_dir != '\0') options.device_dir = env_device_dir;
  std::vector<std::string> rest = args;
  if (std::string why = TakeProgramOptions(rest, options.program); !why.empty()) return why;
  const std::vector<std::string>& own = rest;
  for (std::size_t i = 0; i < own.size(); ++i) {
    const std::string& arg = own[i];
    if (arg == "--yes" || arg == "-y") {
      options.yes = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--devices") {
      if (i + 1 >= own.size() || own[i + 1].empty()) return "--devices needs a directory";
      options.device_dir = own[++i];
    } else {
      return "unknown argument " + arg + " (see --help)";
    }
  }
  while (options.device_dir.size() > 1 && options.device_dir.back() == '/') {
    options.device_dir.pop_back();
  }
  return "";
}

}  // namespace

std::string ParseLinuxOptions(const std::vector<std::string>& args, const char* env_device_dir,
                              LinuxOptions& options) {
  std::string why = Parse(args, env_device_dir, options);
  if (!why.empty()) {
    const std::string usage(kLinuxUsage, std::string(kLinuxUsage).find('\n'));
    options.program.refused = "kelvaro: " + why + "\r\n" + usage + "\r\n";
  }
  return why;
}

}  // namespace kelvaro::linux_edition
