/*
 * Turns a finished run's record into the lines kelvaro-emu prints on standard error. There is one
 * line per drive comparing its firmware at start and end, then a last line with the exit status
 * explained, the emulated time and the report path. For a drive whose firmware did not change, the
 * reason comes from the commands sent to it and from whether any box in the run was answered No or
 * Cancel. RunWarnings separately counts the questions asked against the answers the scenario
 * supplied.
 */
#include "apps/kelvaro-emu/run_summary.h"

#include <cstdio>

namespace kelvaro::emu {
namespace {

// Drops trailing spaces only; a string of nothing but spaces gives an empty string.
std::string Trimmed(const std::string& s) {
  const auto end = s.find_last_not_of(' ');
  return end == std::string::npos ? "" : s.substr(0, end + 1);
}

// "1.19 05/12/01", or "kernel 0005 05/06/01" for a drive in its kernel.
std::string Firmware(const DriveRecord& d) {
  std::string text = Trimmed(d.revision) + " " + Trimmed(d.date);
  return d.mode == "kernel" ? "kernel " + text : text;
}

// A difference in mode, revision, date or any of the three digests counts as a change, so new
// image contents under the same revision still read as changed.
bool SameFirmware(const DriveRecord& a, const DriveRecord& b) {
  return a.mode == b.mode && a.revision == b.revision && a.date == b.date &&
         a.normal_sha256 == b.normal_sha256 && a.kernel_sha256 == b.kernel_sha256 &&
         a.rom_sha256 == b.rom_sha256;
}

const char* KindName(DriveKind kind) {
  switch (kind) {
    case DriveKind::kDvdrw:
      return "DVD-RW";
    case DriveKind::kDvdrom:
      return "DVD-ROM";
    default:
      return "other drive";
  }
}

// Why a drive whose firmware did not change was left so, as far as the
// commands it received tell.
std::string NotUpdatedWhy(const RunRecord& record, const std::string& at, bool declined) {
  // Only commands sent to `at` are counted. The result is one of three reasons: no command at all,
  // no firmware write among them, or writes that left the firmware as it was.
  std::size_t commands = 0;
  std::size_t writes = 0;
  for (const CommandRecord& c : record.commands) {
    if (c.at != at) continue;
    ++commands;
    if (!c.cdb.empty() && c.cdb[0] == 0x3B) ++writes;  // WRITE BUFFER
  }
  if (commands == 0) return "the program never sent it a command";
  if (writes == 0) {
    // `declined` covers the whole run, not this drive: one No anywhere gives every drive that got
    // no write this reason.
    return declined ? "a question was answered No, and nothing was written to the drive"
                    : "the program only identified it and wrote nothing (not a target, already "
                      "current or refused: the console says which)";
  }
  return "firmware was sent but the drive does not run it";
}

// The Linux program tells its outcomes apart by its exit status.
std::string LinuxExitMeaning(int status) {
  switch (status) {
    case 0:
      return "0 (every drive found runs the release's firmware)";
    case 1:
      return "1 (an update failed or was stopped)";
    case 2:
      return "2 (the program refused its command line, or found no drive at --device)";
    case 3:
      return "3 (nothing failed, but a drive was left unchanged)";
    case 4:
      return "4 (no drive found that this release applies to)";
    default:
      // Exactly 128 is not read as a signal and prints as a bare number; 131 reads as signal 3.
      if (status > 128) {
        return std::to_string(status) + " (stopped by signal " + std::to_string(status - 128) +
               " once the drive being changed was done)";
      }
      return std::to_string(status);
  }
}

std::string ExitMeaning(const RunRecord& record) {
  // An aborted run is described as 3 even when main returns its code of 128 or more.
  if (record.aborted) return "3 (the run could not go on: " + *record.aborted + ")";
  // Linux runs use the Linux program's own meanings; the rest describe kelvaro.exe.
  if (record.linux_run) return LinuxExitMeaning(record.exit_code);
  if (record.exit_code == 0) {
    return "0 (the program went through all its drives; 0 also when some were declined or "
           "refused)";
  }
  if (record.exit_code == 1) return "1 (no drive to update was found, or the run was stopped)";
  if (record.exit_code == 2) {
    return "2 (the program refused its command line and touched no drive)";
  }
  // kelvaro.exe: 128 + the C run-time's SIGINT or SIGBREAK.
  if (record.exit_code == 130 || record.exit_code == 149) {
    return std::to_string(record.exit_code) + " (stopped by " +
           (record.exit_code == 130 ? "Ctrl-C" : "Ctrl-Break") +
           " once the drive being changed was done)";
  }
  return std::to_string(record.exit_code);
}

// Milliseconds as seconds with three decimals: 12345 gives "12.345 s". Forty-eight bytes hold any
// 64-bit value.
std::string Seconds(std::uint64_t ms) {
  char text[48];
  std::snprintf(text, sizeof text, "%llu.%03llu s", static_cast<unsigned long long>(ms / 1000),
                static_cast<unsigned long long>(ms % 1000));
  return text;
}

bool AnsweredNo(const BoxRecord& box) {
  // Button numbers as the Console interface returns them: 7 is No, 2 is Cancel.
  return box.answer == 7 || box.answer == 2;
}

}  // namespace

std::vector<std::string> RunSummary(const Scenario& scenario, const RunRecord& record,
                                    const std::string& report_path) {
  std::vector<std::string> lines;
  bool declined = false;
  // One No or Cancel anywhere in the run marks it as declined.
  for (const BoxRecord& box : record.boxes) declined = declined || AnsweredNo(box);

  // Drives are paired by position, stopping at the shorter of the two lists.
  for (std::size_t i = 0; i < record.drives.size() && i < record.drives_at_start.size(); ++i) {
    const DriveRecord& before = record.drives_at_start[i];
    const DriveRecord& after = record.drives[i];
    // A drive with no scenario entry at its position is named "other drive".
    const DriveKind kind = i < scenario.drives.size() ? scenario.drives[i].kind : DriveKind::kOther;
    std::string line =
        after.at + " " + KindName(kind) + " " + Firmware(before) + " -> " + Firmware(after) + ": ";
    // Unchanged firmware comes first; a changed drive left in kernel mode is flagged in capitals;
    // anything else counts as updated.
    if (SameFirmware(before, after)) {
      line += "not updated: " + NotUpdatedWhy(record, after.at, declined);
    } else if (after.mode == "kernel") {
      line += "NOT UPDATED: the drive was changed and is left in its kernel";
    } else {
      line += "updated";
    }
    lines.push_back(line);
  }
  // Only an empty final list gets this line; final drives without start records print no drive
  // lines and no such line either.
  if (record.drives.empty()) lines.push_back("no drives in this scenario");

  // This last line is always added, whatever the drives.
  std::string last = "exit status " + ExitMeaning(record) + "; " + Seconds(record.virtual_ms) +
                     " of emulated time; ";
  last += report_path.empty() ? "no report (--report FILE writes one)" : "report: " + report_path;
  lines.push_back(last);
  return lines;
}

std::vector<std::string> RunWarnings(const Scenario& scenario, const RunRecord& record) {
  // Questions come as boxes, or on the Linux program's terminal.
  std::size_t questions = record.terminal_answers;
  for (const BoxRecord& box : record.boxes) {
    // The low four bits of the flags choose the buttons; only the values 0x01 and 0x04 are counted
    // as questions.
    const unsigned buttons = box.flags & 0x0F;
    if (buttons == 0x01 || buttons == 0x04) ++questions;
  }
  std::vector<std::string> out;
  // Only surplus answers warn; fewer answers than questions gives nothing here.
  if (scenario.answers.size() > questions) {
    const std::size_t unused = scenario.answers.size() - questions;
    out.push_back(std::to_string(unused) + (unused == 1 ? " answer was" : " answers were") +
                  " never used (the scenario gives " + std::to_string(scenario.answers.size()) +
                  ", the program asked " + std::to_string(questions) +
                  (questions == 1 ? " question)" : " questions)"));
  }
  return out;
}

}  // namespace kelvaro::emu
