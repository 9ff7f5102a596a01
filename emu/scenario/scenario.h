// A scenario: the emulated PC that kelvaro-emu runs the program on. The JSON
// form is described in docs/scenario-format.md.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/definition/definition.h"
#include "core/definition/definition_override.h"

namespace kelvaro::emu {

using Bytes = std::vector<std::uint8_t>;

struct OsSpec {
  std::string name = "winxp";  // as written, or "custom" for the object form
  bool dos = false;
  bool is_linux = false;  // "linux": the Linux edition over SG_IO
  unsigned platform = 2;
  unsigned major = 5;
  unsigned minor = 1;
};

struct RegistryValue {
  bool is_text = false;
  std::uint32_t number = 0;
  std::string text;
};

// Key path ("HKLM\..." or "HKDD\...") -> value name -> value.
using Registry = std::map<std::string, std::map<std::string, RegistryValue>>;

struct AspiSpec {
  bool dll = false;
  bool init_failed = false;
  std::vector<std::array<std::uint8_t, 16>> adapters;  // HA_Identifier of each
};

// How a faulted command ends. kNoAnswerReset: it never completes, and the
// drive resets once the host has given up on it. kPowerOff: it and every
// later command never complete.
enum class FaultReply { kCheckCondition, kTimeout, kPowerLoss, kNoAnswerReset, kPowerOff };

struct FaultSpec {
  Bytes cdb_prefix;
  std::optional<std::uint32_t> offset;  // must equal the CDB's 24-bit buffer offset
  int nth = 1;                          // first matching command that fails, 1-based
  int count = 1;                        // how many fail from there; 0 all
  FaultReply reply = FaultReply::kCheckCondition;
  std::array<std::uint8_t, 3> sense = {0x04, 0x00, 0x00};
};

enum class DriveKind { kDvdrw, kDvdrom, kOther };
enum class DiscState { kNone, kReady, kBecomingReady, kNotReady0402 };

// Where a drive is attached.
struct DriveAddress {
  enum class Kind { kLetter, kAspi, kIde, kSr } kind = Kind::kLetter;
  char letter = 'D';  // kLetter
  int adapter = 0;    // kAspi
  int target = 0;     // kAspi
  int position = 0;   // kIde: 0 primary master .. 3 secondary slave
  int sr = 0;         // kSr: the node /dev/srN
  std::string text;   // as written in the scenario
};

struct DriveSpec {
  DriveAddress at;
  DriveKind kind = DriveKind::kDvdrw;
  std::uint8_t type = 5;
  std::string vendor = "QUORLEN ";           // 8
  std::string product = "DVD-RW  QRX-B10 ";  // 16
  std::string revision = "1.10";             // 4
  std::string rev5 = " ";                    // 1
  std::string date = "05/10/20";             // 8 or 10
  std::string hw = "REV 0102";               // 8
  std::string kernel_oem = "GENERAL ";       // 8
  std::string normal_oem = "GENERAL ";       // 8
  std::string kernel_revision = "0005";      // 4
  std::string kernel_date = "05/06/01";      // 8
  bool kernel_mode = false;
  std::uint8_t rpc_scheme = 1;
  DiscState disc = DiscState::kNone;
  int unit_attentions = 0;
  int stay_in_kernel = 0;
  // How many re-flashes of a whole normal part end with the drive booting
  // the firmware it ran before.
  int keep_old_firmware = 0;
  std::optional<std::string> rom;  // name of a file in `files`
  std::optional<std::uint32_t> rom_revision_offset;
  std::uint32_t reflash_ms = 8000;
  std::optional<std::uint32_t> rom_size;
  bool ieee1394 = false;  // on an IEEE 1394 (SBP-2) bus: no SCSI address on Windows NT
  // On an IDE position: how long each phase of a command keeps BSY set, in
  // microseconds, and whether the drive sends each data-in phase as one block
  // whatever byte count limit the host gave.
  std::uint32_t ide_busy_us = 100;
  bool ide_ignores_limit = false;
  std::vector<FaultSpec> faults;
  // Linux: where the drive is mounted (none when empty), and whether another
  // program holds its node exclusively.
  std::string mounted;
  bool busy = false;
};

// What a path of the emulated Linux is besides the drives' nodes and the
// current directory's files.
enum class NodeSpecKind { kFifo, kRegularFile, kDirectory, kLink };
struct NodeSpec {
  NodeSpecKind kind = NodeSpecKind::kRegularFile;
  std::string target;  // kLink: where the symbolic link leads
};

// A firmware file of the current directory that is not a plain readable file.
enum class SpecialFile { kFifo, kDirectory, kUnreadable };

// The emulated Linux: the user's rights, the terminal and the locale.
struct LinuxSpec {
  bool rawio = true;               // root or CAP_SYS_RAWIO: SG_IO passes every command
  bool node_access = true;         // the user may open the /dev/srN nodes read-write
  bool terminal = true;            // standard input is a terminal (answers come from `answers`)
  bool stdout_terminal = true;     // standard output is a terminal (else a log or a pipe)
  bool stderr_terminal = true;     // standard error is a terminal
  std::string locale = "C.UTF-8";  // LANG
  std::string cwd = "/home/user";  // the current directory, which holds `files`
  // Further paths, by absolute path ("/dev/cdrom", "/dev/sr1"): links to a
  // drive's node or to /dev/null, FIFOs, regular files, folders.
  std::map<std::string, NodeSpec> nodes;
  std::map<std::string, SpecialFile> special_files;  // by file name
};

// An interruption delivered to the program right after a chosen command has
// reached a drive: a signal on Linux, a console control event on Windows.
struct InterruptSpec {
  Bytes cdb_prefix;                     // the command, as a fault names it
  std::optional<std::uint32_t> offset;  // its 24-bit buffer offset, when given
  int nth = 1;                          // the n-th matching command
  // Linux: "SIGINT", "SIGTERM", "SIGHUP", "SIGQUIT", "SIGTSTP", "SIGPIPE"
  // (standard output closed); Windows: "ctrl-c", "ctrl-break", "close",
  // "logoff", "shutdown".
  std::string what;
};

// The computer's battery: its charge, and whether a charger is connected.
struct BatterySpec {
  int percent = 100;
  bool ac = false;
};

struct Scenario {
  OsSpec os;
  unsigned codepage = 437;
  std::map<std::string, Bytes> files;                // current directory: name -> content
  std::map<std::string, std::uint32_t> read_errors;  // name -> offset where reading fails
  Registry registry;
  std::optional<AspiSpec> aspi;  // absent: no ASPI DLL
  std::vector<DriveSpec> drives;
  std::vector<int> answers;
  std::optional<std::vector<DefRow>> definition;
  // The release's files the program checks what it sends against, by their
  // contents (name -> content, as "files" gives them); absent: the files
  // the program was built with, if any.
  std::optional<std::map<std::string, Bytes>> release_files;
  bool dos_alloc_fails = false;
  int global_alloc_fails = 0;  // the n-th GlobalAlloc of the run fails; 0 none
  // The program runs without administrator rights (Windows Vista and later):
  // a drive letter's device does not open for reading or writing.
  bool not_administrator = false;
  std::string comment;  // the author's note; the run ignores it
  // Slips in the scenario that do not stop it from running, such as a key
  // given twice in one object (the last one counts).
  std::vector<std::string> warnings;
  LinuxSpec linux_pc;
  std::vector<std::string> args;  // the program's command line
  std::optional<InterruptSpec> interrupt;
  std::optional<BatterySpec> battery;  // absent: a computer without a battery
};

}  // namespace kelvaro::emu
