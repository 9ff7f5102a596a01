/*
 * Sets up a private run of the Linux program for an "os": "linux" scenario, runs it, and turns
 * what it left behind into a kelvaro-emu report. RunLinuxProgram checks the scenario, makes a run
 * folder holding cwd and dev, and fills it with the scenario's files, drive nodes, mount table,
 * other /dev paths, special files, power supplies and typed answers. It then starts the chosen
 * program through RunChild, with a filtered environment and the preloaded SG_IO library. The
 * library learns where everything is from the KELVARO_SGIO_* variables and reports back through
 * sgio-log.jsonl, which is read last. RunPath maps every /dev path into the run's device folder,
 * for MakeNodes and RunArgument alike.
 */
#include "tests/linux/runner/linux_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "emu/linux/emulated_linux.h"
#include "emu/report/byte_text.h"
#include "emu/report/report_json.h"
#include "emu/report/text_decoding.h"
#include "emu/run_record.h"
#include "emu/scenario/invalid_scenario_text.h"
#include "emu/scenario/scenario.h"
#include "emu/scenario/scenario_error.h"
#include "emu/scenario/scenario_parser.h"

// Declared so that Environment can copy the runner's own variables.
extern char** environ;

namespace kelvaro::linux_run {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

// A file that cannot be opened reads as an empty string, with no error; the start-failure check
// below relies on an empty console.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Truncates any existing file; the stream is checked after writing, so a failed open also throws.
void WriteAll(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw LinuxRunError("cannot write " + path.string());
}

// A mount table field, escaped as the kernel writes it.
std::string MountField(const std::string& text) {
  // Escapes space, tab, newline and backslash as a backslash and three octal digits, so that
  // "/media/my cd" becomes "/media/my\040cd" and a backslash becomes "\134".
  std::string out;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\\') {
      char octal[8];
      std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned char>(c));
      out += octal;
    } else {
      out += c;
    }
  }
  return out;
}

// The environment of the program: the runner's own, without what would let
// the host's settings in, and with the run's.
std::vector<std::string> Environment(const std::map<std::string, std::string>& set) {
  // The locale variables are dropped so that the run's LANG decides, and LD_PRELOAD so that only
  // the run's library is preloaded. KELVARO_DEVICE_DIR is dropped because kelvaro-defined passes
  // it to its option parsing.
  static const char* const kDropped[] = {"LANG",        "LANGUAGE",   "LC_ALL",
                                         "LC_MESSAGES", "LD_PRELOAD", "KELVARO_DEVICE_DIR"};
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    // A name the run sets is dropped here and appended below, so it appears once, with the run's
    // value. Every host KELVARO_SGIO_ variable is dropped even when the run does not set it.
    bool dropped = set.count(name) != 0 || name.rfind("KELVARO_SGIO_", 0) == 0;
    for (const char* d : kDropped) dropped = dropped || name == d;
    if (!dropped) environment.push_back(entry);
  }
  for (const auto& [name, value] : set) environment.push_back(name + "=" + value);
  return environment;
}

// Runs `argv` in `cwd` with standard input, output and error from and to
// the given files; its wait status. Throws when it does not end in time.
int RunChild(const std::vector<std::string>& argv, std::vector<std::string> environment,
             const fs::path& cwd, const fs::path& in, const fs::path& out, const fs::path& err,
             int limit_s) {
  // The argument and environment arrays are built before fork, so the child only has to open
  // files, change directory and exec.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) throw LinuxRunError("fork failed");
  if (pid == 0) {
    const int in_fd = open(in.c_str(), O_RDONLY);
    const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A failed open or chdir ends the child with 127, the same as a failed execve. The caller
    // tells this apart from the program's own 127 only by an empty console.
    if (in_fd < 0 || out_fd < 0 || err_fd < 0 || chdir(cwd.c_str()) != 0) _exit(127);
    dup2(in_fd, 0);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  // Polls every 2 ms rather than blocking in waitpid, so that the deadline can be enforced.
  const auto until = Clock::now() + std::chrono::seconds(limit_s);
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return status;
    if (done < 0) throw LinuxRunError("lost the program's process");
    if (Clock::now() > until) {
      // The killed child is reaped before the throw, so no zombie is left behind.
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      throw LinuxRunError("the program did not end within " + std::to_string(limit_s) + " s");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// The scenario's other paths of /dev, made in the run's device folder;
// `devices` gains the files that stand for /dev/null and /dev/zero.
void MakeNodes(const emu::LinuxSpec& lx, const fs::path& dev, std::string& devices) {
  // Each path goes through RunPath, so a path outside /dev, or one containing "/..", throws before
  // anything is made for it.
  for (const auto& [path, node] : lx.nodes) {
    const fs::path place = RunPath(path, dev.string());
    fs::create_directories(place.parent_path());
    switch (node.kind) {
      case emu::NodeSpecKind::kFifo:
        if (mkfifo(place.c_str(), 0600) != 0) throw LinuxRunError("cannot make " + place.string());
        break;
      case emu::NodeSpecKind::kRegularFile:
        WriteAll(place, "");
        break;
      case emu::NodeSpecKind::kDirectory:
        fs::create_directories(place);
        break;
      case emu::NodeSpecKind::kLink: {
        fs::path target;
        if (node.target == "/dev/null" || node.target == "/dev/zero") {
          // Never the machine's own device: a file of the run stands for
          // it, where the program's /dev has it.
          const std::string name = node.target.substr(5);
          target = dev / name;
          // "/dev/null" minus its first five characters leaves "null". Only the first link to it
          // creates dev/null and adds "null=..." to `devices`, and later links reuse that file.
          // Any other target is mapped into the device folder and may not exist yet.
          if (!fs::exists(target)) {
            WriteAll(target, "");
            devices += (devices.empty() ? "" : ";") + name + "=" + target.string();
          }
        } else {
          target = RunPath(node.target, dev.string());
        }
        fs::create_symlink(target, place);
        break;
      }
    }
  }
}

// The scenario's battery where the program looks for the power supplies:
// an empty folder for a computer without one, never the machine's own.
void MakePowerSupplies(const std::optional<emu::BatterySpec>& battery, const fs::path& folder) {
  // The folder is made even without a battery, so that an empty folder means no supply. With
  // percent 57 and ac false, capacity is "57\n", status is "Discharging\n" and AC/online is "0\n".
  fs::create_directories(folder);
  if (!battery) return;
  fs::create_directories(folder / "BAT0");
  WriteAll(folder / "BAT0" / "type", "Battery\n");
  WriteAll(folder / "BAT0" / "capacity", std::to_string(battery->percent) + "\n");
  WriteAll(folder / "BAT0" / "status", battery->ac ? "Charging\n" : "Discharging\n");
  fs::create_directories(folder / "AC");
  WriteAll(folder / "AC" / "type", "Mains\n");
  WriteAll(folder / "AC" / "online", battery->ac ? "1\n" : "0\n");
}

// A firmware file that is not a plain readable file.
void MakeSpecialFiles(const emu::LinuxSpec& lx, const fs::path& cwd) {
  for (const auto& [name, kind] : lx.special_files) {
    const fs::path place = cwd / name;
    // The scenario's files are already in cwd, so a special file replaces a file of the same name.
    // An unreadable one is left empty.
    fs::remove(place);
    switch (kind) {
      case emu::SpecialFile::kFifo:
        if (mkfifo(place.c_str(), 0600) != 0) throw LinuxRunError("cannot make " + place.string());
        break;
      case emu::SpecialFile::kDirectory:
        fs::create_directories(place);
        break;
      case emu::SpecialFile::kUnreadable:
        // Root reads any file: the preloaded library refuses to open it.
        if (!fs::exists(place)) WriteAll(place, "");
        break;
    }
  }
}

// An argument as the run's program gets it: a /dev path, alone or after
// an option's "=", names the run's device folder instead.
std::string RunArgument(const std::string& arg, const std::string& device_dir) {
  // Only an argument starting with "--" is split at its first "=". With device_dir "/r/dev",
  // "--image=/dev/sr1" becomes "--image=/r/dev/sr1" and "/dev/sr0" becomes "/r/dev/sr0".
  // "-x=/dev/sr0" is left unchanged, and a /dev path containing "/.." throws.
  const std::size_t at = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
  const std::size_t from = at == std::string::npos ? 0 : at + 1;
  if (arg.compare(from, 5, "/dev/") != 0) return arg;
  return arg.substr(0, from) + RunPath(arg.substr(from), device_dir);
}

// A name the program's current directory can hold as it is.
bool PlainName(const std::string& name) {
  // Refuses names that would leave cwd or need a subfolder.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

}  // namespace

std::string RunPath(const std::string& path, const std::string& device_dir) {
  // "/dev" alone fails the prefix test. substr(4) keeps the slash, so "/dev/cdrom" with "/r/dev"
  // gives "/r/dev/cdrom".
  if (path.rfind("/dev/", 0) != 0 || path.find("/..") != std::string::npos) {
    throw LinuxRunError("the path " + path + " lies outside /dev, which a run cannot make");
  }
  return device_dir + path.substr(4);
}

const std::map<std::string, std::string>& FieldsNotGiven() {
  // These keys are erased from each report and listed under not_given.
  static const std::map<std::string, std::string> kFields = {
      {"answers_exhausted",
       "the answers are typed on standard input before the run; the runner does not see whether "
       "the program read past the last one (it then reads the end of input and answers No)"},
      {"held_at_exit", "the runner does not see which descriptors the program held at exit"},
  };
  return kFields;
}

LinuxRun RunLinuxProgram(const LinuxTools& tools, const std::string& scenario_path,
                         const std::string& work_root, int time_limit_s) {
  // Made absolute because the child runs in cwd and the library reads the scenario through
  // KELVARO_SGIO_SCENARIO.
  const fs::path scenario_file = fs::absolute(scenario_path);
  emu::Scenario scenario;
  try {
    scenario = emu::LoadScenarioFile(scenario_file.string());
  } catch (const emu::ScenarioError& e) {
    throw InvalidScenario(emu::InvalidScenarioText(scenario_path, e));
  }
  // These checks come before any folder is made, so a refused scenario leaves nothing on disk.
  if (!scenario.os.is_linux) {
    throw LinuxRunError("the Linux program runs on \"os\": \"linux\" scenarios only, not \"" +
                        scenario.os.name + "\"");
  }
  if (!scenario.read_errors.empty()) {
    throw LinuxRunError("the files of a real run have no read errors (read_error_at)");
  }
  for (const auto& [name, bytes] : scenario.files) {
    if (!PlainName(name)) {
      throw LinuxRunError("the file name \"" + name + "\" cannot stand in a folder as it is");
    }
  }

  std::error_code error;
  // A failure here is not checked: mkdtemp below fails instead and reports it.
  fs::create_directories(work_root, error);
  std::string pattern = (fs::absolute(work_root) / "run-XXXXXX").string();
  // mkdtemp rewrites the XXXXXX of `pattern` in place, so `pattern` then names a folder unique to
  // this run.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw LinuxRunError("cannot make a run folder under " + work_root);
  }
  const fs::path run_dir = pattern;
  const fs::path cwd = run_dir / "cwd";
  const fs::path dev = run_dir / "dev";
  fs::create_directories(cwd);
  fs::create_directories(dev);
  // Appended to the errors thrown after this point, so the folder left behind can be inspected.
  const std::string where = " (" + run_dir.string() + ")";

  for (const auto& [name, bytes] : scenario.files) {
    WriteAll(cwd / name, std::string(bytes.begin(), bytes.end()));
  }
  // One empty file per drive: the preloaded library makes it the drive's node.
  std::string devices;
  // Drive 1 mounted at /media/cd adds "/r/dev/sr1 /media/cd iso9660 ..." after the proc line, with
  // both fields escaped.
  std::string mounts = "proc /proc proc rw,nosuid,nodev,noexec,relatime 0 0\n";
  for (const emu::DriveSpec& drive : scenario.drives) {
    const std::string node = "sr" + std::to_string(drive.at.sr);
    const fs::path file = dev / node;
    WriteAll(file, "");
    devices += (devices.empty() ? "" : ";") + node + "=" + file.string();
    if (!drive.mounted.empty()) {
      mounts += MountField(file.string()) + " " + MountField(drive.mounted) +
                " iso9660 ro,nosuid,nodev,relatime 0 0\n";
    }
  }
  WriteAll(run_dir / "mounts", mounts);
  // Runs after the drives, so `devices` lists the drives first, with any null or zero entry after
  // a ";".
  MakeNodes(scenario.linux_pc, dev, devices);
  MakeSpecialFiles(scenario.linux_pc, cwd);
  MakePowerSupplies(scenario.battery, run_dir / "power_supply");
  std::string typed;
  // Each answer is its TypedAnswer text plus a newline. After the last one the program reads end
  // of input.
  for (int answer : scenario.answers) typed += std::string(emu::TypedAnswer(answer)) + "\n";
  WriteAll(run_dir / "stdin.txt", typed);

  std::map<std::string, std::string> env = {
      {"LANG", scenario.linux_pc.locale},
      {"LD_PRELOAD", tools.sgio_library},
      {"KELVARO_SGIO_SCENARIO", scenario_file.string()},
      {"KELVARO_SGIO_DEVICES", devices},
      {"KELVARO_SGIO_LOG", (run_dir / "sgio-log.jsonl").string()},
      {"KELVARO_SGIO_MOUNTS", (run_dir / "mounts").string()},
      {"KELVARO_SGIO_POWER", (run_dir / "power_supply").string()}};
  // A program built with the address sanitizer wants its run-time first of
  // all libraries; the preloaded one comes before it, and only stands in for
  // C library calls the sanitizer passes on.
  const char* asan = std::getenv("ASAN_OPTIONS");
  // "detect_leaks=0" becomes "detect_leaks=0:verify_asan_link_order=0", and an unset or empty
  // value gives "verify_asan_link_order=0". It is set even for builds without the sanitizer.
  env["ASAN_OPTIONS"] = std::string(asan != nullptr && *asan != '\0' ? asan : "") +
                        (asan != nullptr && *asan != '\0' ? ":" : "") + "verify_asan_link_order=0";

  // The scenario's command line, then the device folder, which wins over any
  // the scenario names (kelvaro-emu's drives are always at /dev).
  std::vector<std::string> argv = {scenario.release_files ? tools.checking_program
                                   : scenario.definition  ? tools.defined_program
                                                          : tools.program};
  // argv[0] was chosen with release_files first, then definition, then the plain program.
  for (const std::string& arg : scenario.args) argv.push_back(RunArgument(arg, dev.string()));
  argv.push_back("--devices");
  argv.push_back(dev.string());

  const int status = RunChild(argv, Environment(env), cwd, run_dir / "stdin.txt",
                              run_dir / "console.bin", run_dir / "stderr.txt", time_limit_s);
  if (WIFSIGNALED(status)) {
    throw LinuxRunError("the program was ended by signal " + std::to_string(WTERMSIG(status)) +
                        where);
  }
  // A 127 that comes after some console output counts as the program's own exit code.
  if (WEXITSTATUS(status) == 127 && ReadAll(run_dir / "console.bin").empty()) {
    throw LinuxRunError("cannot start " + argv[0] + where);
  }

  emu::RunRecord record;
  record.exit_code = WEXITSTATUS(status);
  record.codepage = emu::kUtf8CodePage;
  record.console = ReadAll(run_dir / "console.bin");
  // The report starts from kelvaro-emu's form for exit code, code page and console only; the
  // fields below are added to it or overwrite it.
  Json report = Json::parse(emu::ReportJson(record));

  const std::string errors = ReadAll(run_dir / "stderr.txt");
  report["stderr_hex"] = emu::HexOf(errors);
  report["stderr"] = emu::DecodeConsoleText(errors, emu::kUtf8CodePage);
  Json elsewhere = Json::array();
  Json commands = Json::array();
  Json drives = Json::array();
  bool drives_seen = false;
  std::istringstream log(ReadAll(run_dir / "sgio-log.jsonl"));
  // The log holds one JSON object per line. Blank lines are skipped, and an "error" entry ends the
  // run as a failure.
  for (std::string line; std::getline(log, line);) {
    if (line.empty()) continue;
    const Json entry = Json::parse(line);
    if (entry.contains("error")) {
      throw LinuxRunError("libkelvaro-sgio-linux.so: " + entry["error"].get<std::string>() + where);
    }
    if (entry.contains("command")) commands.push_back(entry["command"]);
    if (entry.contains("sgio_elsewhere")) {
      std::string path = entry["sgio_elsewhere"];
      // With dev "/r/dev", "/r/dev/sr3" is reported as "/dev/sr3"; paths outside the device folder
      // stay as logged.
      if (path.rfind(dev.string() + "/", 0) == 0) path = "/dev" + path.substr(dev.string().size());
      elsewhere.push_back(path);
    }
    if (entry.contains("drives")) {
      // A later "drives" or "virtual_ms" entry replaces an earlier one, so the last one logged
      // wins.
      drives = entry["drives"];
      drives_seen = true;
    }
    if (entry.contains("virtual_ms")) report["virtual_ms"] = entry["virtual_ms"];
  }
  // Without a final drives entry the run is treated as a failure.
  if (!drives_seen) throw LinuxRunError("the emulated drives wrote no final state" + where);
  report["commands"] = commands;
  report["drives"] = drives;
  report["sgio_elsewhere"] = elsewhere;
  Json not_given = Json::object();
  for (const auto& [field, why] : FieldsNotGiven()) {
    report.erase(field);
    not_given[field] = why;
  }
  report["not_given"] = not_given;
  report["device_dir"] = dev.string();

  LinuxRun run;
  run.report = report;
  run.console = record.console;
  run.errors = errors;
  run.device_dir = dev.string();
  run.cwd = cwd.string();
  return run;
}

}  // namespace kelvaro::linux_run
