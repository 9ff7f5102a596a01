/*
 * Turns the Linux command line into LinuxOptions and holds the usage text. ParseLinuxOptions runs
 * Parse, which applies the environment's device folder first so that --devices can override it.
 * Parse then takes each argument in turn and stops at the first fault. On a fault, the refusal
 * lines are built from the reason and the usage's opening lines.
 */
#include "linux/options.h"

namespace kelvaro::linux_edition {

// The text up to the first blank line, which is the two usage lines, is also what a refused
// command line shows.
const char kLinuxUsage[] =
    "usage: kelvaro [--list] [--yes] [--json] [--device NODE] [--devices DIR]\n"
    "               [--trace FILE] [--ignore-power] [--version] [--help]\n"
    "\n"
    "Updates the firmware of the QUORLEN drives at /dev/sr0 .. /dev/sr15 with the\n"
    "firmware files in the current directory. Sending the update to a drive needs\n"
    "root or the CAP_SYS_RAWIO capability, and the drive must not be mounted.\n"
    "\n"
    "  --list            show every drive, the definition row that applies and what\n"
    "                    an update would do, sending only reading commands\n"
    "  --yes, -y         answer Yes to the questions (unattended runs); the question\n"
    "                    whether to retry a failed update is answered Yes at most\n"
    "                    twice for a drive. Without it questions are asked on the\n"
    "                    terminal, and answered No when there is no terminal\n"
    "  --json            print the listing, or the update's summary, as one JSON\n"
    "                    document on standard output; the program's lines then go\n"
    "                    to standard error\n"
    "  --device NODE     update (or list) the drive at NODE alone (/dev/sr1,\n"
    "                    /dev/cdrom, ...)\n"
    "  --devices DIR     look for the drives' nodes sr0 .. sr15 in DIR instead of\n"
    "                    /dev (also KELVARO_DEVICE_DIR)\n"
    "  --trace FILE      write every command sent to a drive to FILE, one JSON line\n"
    "                    each, and the outcome last (kelvaro-emu --replay reads it)\n"
    "  --ignore-power    update also when the computer runs on a battery below 30 %\n"
    "  --version         print the program's version\n"
    "  --help, -h        this text\n"
    "\n"
    "An option's value may also follow an equals sign: --device=NODE,\n"
    "--devices=DIR, --trace=FILE. A value never begins with '-' otherwise.\n"
    "\n"
    "While a drive is being changed, Ctrl-C and the signals INT, TERM, HUP, QUIT\n"
    "and TSTP wait until that drive is done; then no further drive is started.\n"
    "\n"
    "Exit status:\n"
    "  0      every drive found now runs the release's firmware (updated, or\n"
    "         already current); also --list, --help and --version\n"
    "  1      an update failed or was stopped\n"
    "  2      a wrong command line, or no drive at the --device NODE\n"
    "  3      nothing failed, but a drive was left unchanged: declined, or refused\n"
    "         (a disc in it, mounted or held by another program, a hardware or OEM\n"
    "         mismatch, a battery below 30 %)\n"
    "  4      no drive found that this release applies to\n"
    "  128+N  stopped by signal N once the drive being changed was done\n";

namespace {

std::string Parse(const std::vector<std::string>& args, const char* env_device_dir,
                  LinuxOptions& options) {
  // An empty variable counts as unset and leaves "/dev" in place.
  if (env_device_dir != nullptr && *env_device_dir != '\0') options.device_dir = env_device_dir;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string why;
    // When one of these takes the argument, any reason it left in why ends parsing; the program
    // options are tried first, and --devices before --device.
    if (TakeProgramOption(args, i, options.program, why) ||
        TakeValue(args, i, "--devices", "a directory", options.device_dir, why) ||
        TakeValue(args, i, "--device", "a device node", options.device, why)) {
      if (!why.empty()) return why;
    } else if (arg == "--yes" || arg == "-y") {
      options.yes = true;
    } else if (arg == "--json") {
      options.json = true;
    } else {
      // Any other argument ends parsing, and the message names that argument.
      return "unknown argument " + arg + " (see --help)";
    }
  }
  // Trailing slashes go so that NodePath's "/sr0" joins cleanly: "/dev/" becomes "/dev", while "/"
  // stays as it is because a single character is always kept.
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
    // find gives the offset of the first blank line, so the copy ends before that line's newline.
    // For example, the reason "unknown argument -x (see --help)" gives "kelvaro: unknown argument
    // -x (see --help)", then the two usage lines, then a closing newline.
    const std::string usage(kLinuxUsage, std::string(kLinuxUsage).find("\n\n"));
    options.program.refused = "kelvaro: " + why + "\n" + usage + "\n";
  }
  // options may be partly filled when a reason is returned.
  return why;
}

}  // namespace kelvaro::linux_edition
