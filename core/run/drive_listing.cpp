#include "core/run/drive_listing.h"

#include <cstdio>
#include <cstring>

#include "core/access/access.h"
#include "core/catalogue/catalogue.h"
#include "core/catalogue/message_ids.h"
#include "core/definition/definition.h"
#include "core/definition/model_family.h"
#include "core/definition/release_files.h"
#include "core/drive/chk_inq.h"
#include "core/drive/drive_data.h"
#include "core/dvdrom/rom_checks.h"
#include "core/dvdrom/update_dvdrom.h"
#include "core/dvdrw/update_dvdrw.h"
#include "core/edition/edition_hooks.h"
#include "core/run/drive_outcome.h"
#include "core/run/look_only.h"
#include "core/run/run_state.h"
#include "core/run/update_run.h"

namespace kelvaro {
namespace {

constexpr int kInfoHardware = 0x10;
constexpr int kInfoKernelOem = 0x18;
constexpr int kInfoNormalOem = 0x20;
constexpr char kReasonIndent[] = "                ";

void MarkCollected() {
  gListing.gCollector.Mark();
}

// Runs `look` with the checks' console collected in gListing.gCollector; returns its
// result.
template <typename Look>
DriveOutcome Collect(Look look) {
  Console* const edition = gAccess.console;
  gListing.gCollector.Begin(edition);
  gAccess.console = &gListing.gCollector;
  SetLookReasonMarker(MarkCollected);
  const DriveOutcome result = look();
  SetLookReasonMarker(nullptr);
  gAccess.console = edition;
  return result;
}

// One output line under construction, printed when it goes.
class Line {
 public:
  explicit Line(const char* head) {
    gListing.gLineText[0] = '\0';
    Add(head);
  }
  ~Line() {
    PrintText(gHooks->NewLine());
    PrintText(gListing.gLineText);
  }
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;

  Line& Add(const char* text) {
    for (; *text != '\0'; ++text) Put(*text);
    return *this;
  }
  // A fixed-width field in quotes: its bytes up to the first zero, anything
  // that is not printable shown as '.'.
  Line& Quoted(const void* field, std::size_t width) {
    const auto* bytes = static_cast<const unsigned char*>(field);
    Put('"');
    for (std::size_t i = 0; i < width && bytes[i] != 0; ++i) {
      Put(bytes[i] >= 0x20 && bytes[i] < 0x7F ? static_cast<char>(bytes[i]) : '.');
    }
    Put('"');
    return *this;
  }
  Line& Number(const char* format, long value) {
    char out[24];
    std::snprintf(out, sizeof out, format, value);
    return Add(out);
  }

 private:
  void Put(char c) {
    if (length_ >= sizeof gListing.gLineText - 1) return;
    gListing.gLineText[length_++] = c;
    gListing.gLineText[length_] = '\0';
  }

  std::size_t length_ = 0;
};

// The checks' lines without their line breaks, one per output line, the
// first after `head`.
void ReasonLines(const char* head, const char* reason) {
  bool said = false;
  while (*reason != '\0') {
    const char* end = reason;
    while (*end != '\0' && *end != '\n') ++end;
    // Whole, however long (a file's two digests), without its CRs and
    // trailing blanks.
    const char* last = end;
    while (last > reason && (last[-1] == ' ' || last[-1] == '\r')) --last;
    if (last > reason) {
      PrintText(gHooks->NewLine());
      PrintText(said ? kReasonIndent : head);
      for (const char* c = reason; c < last; ++c) {
        if (*c != '\r') gAccess.console->WriteConsole(c, 1);
      }
      said = true;
    }
    reason = *end == '\0' ? end : end + 1;
  }
  if (!said) {
    // No words of the program's own: the head alone, without its colon.
    PrintText(gHooks->NewLine());
    std::size_t n = std::strlen(head);
    while (n > 0 && (head[n - 1] == ' ' || head[n - 1] == ':')) --n;
    gAccess.console->WriteConsole(head, n);
  }
}

const char* FamilyName(int model) {
  switch (FamilyOf(model)) {
    case kFamilyDvdrw:
      return "DVD-RW";
    case kFamilyDvdrom:
      return "DVD-ROM";
    default:
      return nullptr;
  }
}

void ShowFamily(int model) {
  const char* name = FamilyName(model);
  Line family("  Family      : ");
  if (name != nullptr) {
    family.Add(name);
  } else {
    family.Number("model family %04lXh", static_cast<long>(FamilyOf(model)));
  }
}

void ShowInformation(const SeenDrive& d) {
  if (!d.has_info) {
    Line{"  Information : none"};
    return;
  }
  const bool kernel = std::memcmp(d.info + kInfoNormalOem, "        ", 8) == 0;
  Line("  Information : hardware ")
      .Quoted(d.info + kInfoHardware, 8)
      .Add(", kernel mark ")
      .Quoted(d.info + kInfoKernelOem, 8)
      .Add(", normal mark ")
      .Quoted(d.info + kInfoNormalOem, 8)
      .Add(kernel ? " (running its kernel)" : " (running its normal firmware)");
}

void ShowRow(int row) {
  if (row < 0) {
    Line{"  Definition  : none applies"};
    return;
  }
  Line line("  Definition  : row ");
  line.Number("%ld", row + 1)
      .Number(" of %ld, file ", gRelease.gRefNum)
      .Quoted(gRelease.gDefRow[row].fw_file, sizeof gRelease.gDefRow[row].fw_file)
      .Add(", ")
      .Quoted(gRelease.gDefRow[row].vender, 8)
      .Add(" ")
      .Quoted(gRelease.gDefRow[row].product_id, 16)
      .Number(", model %04lXh", gRelease.gDefRow[row].model & 0xFFFF);
  if (FamilyOf(gRelease.gDefRow[row].model) == kFamilyDvdrom) {
    line.Add(", version ").Quoted(gRelease.gDefRow[row].revision, 4);
  }
}

// What the update procedure of the run's family would do with the current
// drive, found by its own checks with their lines collected; `to` receives
// the version it would get. No output line is built here: the checks run
// on what is left of the stack. `timeout` as the update procedures take it.
[[gnu::noinline]] DriveOutcome Look(char (&to)[5], std::uint32_t& timeout) {
  const int family = FamilyOf(gRelease.gDefRow[0].model);
  if (RefusedOnWin9x()) {
    return Collect([] {
      ShowMsgId(kMsgNotOnWin9x, kStyleInfo);
      return DriveOutcome::kStoppedRun;
    });
  }
  if (family == kFamilyDvdrw) return Collect([&] { return LookAtDvdrw(to, timeout); });
  const DriveOutcome verdict = Collect([&] { return LookAtDvdrom(timeout); });
  std::memcpy(to, gDrive.gRevision, 4);
  return verdict;
}

[[gnu::noinline]] void ShowVerdict(DriveOutcome verdict, const unsigned char* from,
                                   const char* to) {
  if (FamilyOf(gRelease.gDefRow[0].model) == kFamilyDvdrom) {
    Line("  ROM identity: model ")
        .Quoted(gDrive.gRomModel, 16)
        .Add(", CPU ")
        .Quoted(gDrive.gRomCpu, 16);
  }
  switch (verdict) {
    case DriveOutcome::kUpdated:
      Line("  Update      : would update from ").Quoted(from, 4).Add(" to ").Quoted(to, 4);
      break;
    case DriveOutcome::kCurrent:
      ReasonLines("  Update      : already current: ", gListing.gCollector.Reason());
      break;
    case DriveOutcome::kStoppedRun:
      ReasonLines("  Update      : refused, and an update run would end here: ",
                  gListing.gCollector.Reason());
      break;
    default:
      ReasonLines("  Update      : refused: ", gListing.gCollector.Reason());
      break;
  }
}

// Gives the edition the verdict on drive `d`.
void Report(const SeenDrive& d, const char* verdict, const char* words, const char* to = "") {
  const ListedDrive listed{&d, verdict, to, words};
  gHooks->DriveListed(listed);
}

// The drive as the enumeration saw it, and its definition row. Returns the
// row, or -1 when no row applies or an update would not take the drive.
[[gnu::noinline]] int ShowSeen(const SeenDrive& d) {
  Line{""};
  // The place whole, however long a path: not through the line's buffer.
  PrintText(gHooks->NewLine());
  PrintText("Drive ");
  PrintText(d.place);
  Line("  Inquiry     : ")
      .Quoted(d.inquiry + 8, 8)
      .Add(" ")
      .Quoted(d.inquiry + 16, 16)
      .Add(" ")
      .Quoted(d.inquiry + 32, 4)
      .Add(" ")
      .Quoted(d.inquiry + 37, 10);
  ShowInformation(d);

  // The row as the enumeration judged it, from what the drive said there.
  std::memset(gDrive.gInq, 0, sizeof gDrive.gInq);
  std::memcpy(gDrive.gInq, d.inquiry, sizeof d.inquiry);
  std::memset(gDrive.gRwInfo, 0, sizeof gDrive.gRwInfo);
  if (d.has_info) std::memcpy(gDrive.gRwInfo, d.info, sizeof d.info);
  const int row = ChkInq(gDrive.gInq);
  if (row < 0) {
    const bool quorlen = std::memcmp(d.inquiry + 8, "QUORLEN ", 8) == 0;
    Line{quorlen ? "  Family      : a QUORLEN drive this release does not apply to"
                 : "  Family      : not a QUORLEN drive"};
    ShowRow(row);
    Line{"  Update      : not updated: this release does not apply to it"};
    Report(d, "not-applicable", "this release does not apply to it");
    return -1;
  }
  ShowFamily(gRelease.gDefRow[row].model);
  ShowRow(row);
  if (d.not_taken != nullptr) {
    Line("  Update      : refused: ").Add(d.not_taken);
    Report(d, "refused", d.not_taken);
    return -1;
  }
  if (!RefusedOnWin9x() && FamilyOf(gRelease.gDefRow[0].model) != kFamilyDvdrw &&
      FamilyOf(gRelease.gDefRow[0].model) != kFamilyDvdrom) {
    Line{"  Update      : not updated: this release has no update procedure for its drives"};
    Report(d, "not-applicable", "this release has no update procedure for its drives");
    return -1;
  }
  return row;
}

// `timeout` as the update procedures take it.
void ListDrive(int index, std::uint32_t& timeout) {
  gRun.gDevId = gHooks->DriveAt(index);
  if (ShowSeen(gListing.gSeen[index]) < 0) return;
  char to[5] = {};
  const DriveOutcome verdict = Look(to, timeout);
  ShowVerdict(verdict, gListing.gSeen[index].inquiry + 32, to);
  switch (verdict) {
    case DriveOutcome::kUpdated:
      Report(gListing.gSeen[index], "would-update", "", to);
      break;
    case DriveOutcome::kCurrent:
      Report(gListing.gSeen[index], "current", gListing.gCollector.Reason());
      break;
    case DriveOutcome::kStoppedRun:
      Report(gListing.gSeen[index], "refused-stops-run", gListing.gCollector.Reason());
      break;
    default:
      Report(gListing.gSeen[index], "refused", gListing.gCollector.Reason());
      break;
  }
}

}  // namespace

RunOutcome RunListing() {
  RunOutcome outcome{RunEnd::kNoAccess, 0, false, false};
  gListing.gLookOnly = 1;
  gListing.gUnlisted = 0;
  // Each drive's checks run on what the drive before came to, as in an
  // update run.
  std::uint32_t timeout = 0;
  if (!StartRun(timeout)) return outcome;
  if (!AccessStarted()) {
    // A listing of no drive would hide that none could be looked for: said
    // as the update says it, without its box.
    ShowMsgId(kMsgNoTarget, kStyleConsole);
    EndCmdApi();
    return outcome;
  }

  int found = EnumDevice();
  if (gHooks->EndsRunAfterSearch()) {
    EndCmdApi();
    outcome.end = RunEnd::kChosenDriveMissing;
    return outcome;
  }
  if (found > kListedDrives) found = kListedDrives;
  for (int i = 0; i < found; ++i) ListDrive(i, timeout);
  Line{""};
  if (!ChecksReleaseFiles()) Line{"Image files: not checked (built without the release's files)"};
  Line("").Number("%ld", found).Add(" drive(s) listed; nothing was written to any drive.");
  if (gListing.gUnlisted > 0) {
    Line("").Number("%ld", gListing.gUnlisted).Add(" more drive(s) answered but are not listed.");
  }
  PrintText(gHooks->NewLine());
  EndCmdApi();
  outcome.end = RunEnd::kListed;
  return outcome;
}

}  // namespace kelvaro
