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
constexpr std::size_t kSaidSize = 512;

// The console of the checks while they look at one drive: their lines are
// kept as the reason for the verdict and their boxes are never shown (a
// question is answered No, a notice OK). Their files, commands and clock stay
// the edition's.
class CollectingConsole final : public Console {
 public:
  void Begin(Console* edition) {
    edition_ = edition;
    said_length_ = 0;
    reason_from_ = 0;
    said_[0] = '\0';
  }

  void WriteConsole(const char* bytes, std::size_t length) override {
    const std::size_t room = kSaidSize - 1 - said_length_;
    const std::size_t n = length < room ? length : room;
    std::memcpy(said_ + said_length_, bytes, n);
    said_length_ += n;
    said_[said_length_] = '\0';
  }
  int MessageBox(const char*, const char*, unsigned flags) override {
    switch (flags & 0x0F) {
      case 1:
        return 2;  // OK/Cancel: Cancel
      case 4:
        return 7;  // Yes/No: No
      default:
        return 1;
    }
  }
  int GetOemCodePage() override { return edition_->GetOemCodePage(); }

  void Mark() { reason_from_ = said_length_; }
  const char* Reason() const { return said_ + reason_from_; }

 private:
  Console* edition_ = nullptr;
  char said_[kSaidSize] = {};
  std::size_t said_length_ = 0;
  std::size_t reason_from_ = 0;
};

CollectingConsole gCollector;

void MarkCollected() {
  gCollector.Mark();
}

// Runs `look` with the checks' console collected in gCollector; returns its
// result.
template <typename Look>
DriveOutcome Collect(Look look) {
  Console* const edition = gAccess.console;
  gCollector.Begin(edition);
  gAccess.console = &gCollector;
  SetLookReasonMarker(MarkCollected);
  const DriveOutcome result = look();
  SetLookReasonMarker(nullptr);
  gAccess.console = edition;
  return result;
}

// The text of the one output line under construction: lines are built one
// after the other, never inside each other, and the DOS program's stack is
// small.
char gLineText[240];

// One output line under construction, printed when it goes.
class Line {
 public:
  explicit Line(const char* head) {
    gLineText[0] = '\0';
    Add(head);
  }
  ~Line() {
    PrintText(gHooks->NewLine());
    PrintText(gLineText);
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
    if (length_ >= sizeof gLineText - 1) return;
    gLineText[length_++] = c;
    gLineText[length_] = '\0';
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
      .Number(" of %ld, file ", gRefNum)
      .Quoted(gDefRow[row].fw_file, sizeof gDefRow[row].fw_file)
      .Add(", ")
      .Quoted(gDefRow[row].vender, 8)
      .Add(" ")
      .Quoted(gDefRow[row].product_id, 16)
      .Number(", model %04lXh", gDefRow[row].model & 0xFFFF);
  if (FamilyOf(gDefRow[row].model) == kFamilyDvdrom) {
    line.Add(", version ").Quoted(gDefRow[row].revision, 4);
  }
}

// What the update procedure of the run's family would do with the current
// drive, found by its own checks with their lines collected; `to` receives
// the version it would get. No output line is built here: the checks run
// on what is left of the stack. `timeout` as the update procedures take it.
[[gnu::noinline]] DriveOutcome Look(char (&to)[5], std::uint32_t& timeout) {
  const int family = FamilyOf(gDefRow[0].model);
  if (RefusedOnWin9x()) {
    return Collect([] {
      ShowMsgId(kMsgNotOnWin9x, kStyleInfo);
      return DriveOutcome::kStoppedRun;
    });
  }
  if (family == kFamilyDvdrw) return Collect([&] { return LookAtDvdrw(to, timeout); });
  const DriveOutcome verdict = Collect([&] { return LookAtDvdrom(timeout); });
  std::memcpy(to, gRevision, 4);
  return verdict;
}

[[gnu::noinline]] void ShowVerdict(DriveOutcome verdict, const unsigned char* from,
                                   const char* to) {
  if (FamilyOf(gDefRow[0].model) == kFamilyDvdrom) {
    Line("  ROM identity: model ").Quoted(gRomModel, 16).Add(", CPU ").Quoted(gRomCpu, 16);
  }
  switch (verdict) {
    case DriveOutcome::kUpdated:
      Line("  Update      : would update from ").Quoted(from, 4).Add(" to ").Quoted(to, 4);
      break;
    case DriveOutcome::kCurrent:
      ReasonLines("  Update      : already current: ", gCollector.Reason());
      break;
    case DriveOutcome::kStoppedRun:
      ReasonLines("  Update      : refused, and an update run would end here: ",
                  gCollector.Reason());
      break;
    default:
      ReasonLines("  Update      : refused: ", gCollector.Reason());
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
  std::memset(gInq, 0, sizeof gInq);
  std::memcpy(gInq, d.inquiry, sizeof d.inquiry);
  std::memset(gRwInfo, 0, sizeof gRwInfo);
  if (d.has_info) std::memcpy(gRwInfo, d.info, sizeof d.info);
  const int row = ChkInq(gInq);
  if (row < 0) {
    const bool quorlen = std::memcmp(d.inquiry + 8, "QUORLEN ", 8) == 0;
    Line{quorlen ? "  Family      : a QUORLEN drive this release does not apply to"
                 : "  Family      : not a QUORLEN drive"};
    ShowRow(row);
    Line{"  Update      : not updated: this release does not apply to it"};
    Report(d, "not-applicable", "this release does not apply to it");
    return -1;
  }
  ShowFamily(gDefRow[row].model);
  ShowRow(row);
  if (d.not_taken != nullptr) {
    Line("  Update      : refused: ").Add(d.not_taken);
    Report(d, "refused", d.not_taken);
    return -1;
  }
  if (!RefusedOnWin9x() && FamilyOf(gDefRow[0].model) != kFamilyDvdrw &&
      FamilyOf(gDefRow[0].model) != kFamilyDvdrom) {
    Line{"  Update      : not updated: this release has no update procedure for its drives"};
    Report(d, "not-applicable", "this release has no update procedure for its drives");
    return -1;
  }
  return row;
}

// `timeout` as the update procedures take it.
void ListDrive(int index, std::uint32_t& timeout) {
  gDevId = gHooks->DriveAt(index);
  if (ShowSeen(gSeen[index]) < 0) return;
  char to[5] = {};
  const DriveOutcome verdict = Look(to, timeout);
  ShowVerdict(verdict, gSeen[index].inquiry + 32, to);
  switch (verdict) {
    case DriveOutcome::kUpdated:
      Report(gSeen[index], "would-update", "", to);
      break;
    case DriveOutcome::kCurrent:
      Report(gSeen[index], "current", gCollector.Reason());
      break;
    case DriveOutcome::kStoppedRun:
      Report(gSeen[index], "refused-stops-run", gCollector.Reason());
      break;
    default:
      Report(gSeen[index], "refused", gCollector.Reason());
      break;
  }
}

}  // namespace

RunOutcome RunListing() {
  RunOutcome outcome{RunEnd::kNoAccess, 0, false, false};
  gLookOnly = 1;
  gUnlisted = 0;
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
  if (gUnlisted > 0) {
    Line("").Number("%ld", gUnlisted).Add(" more drive(s) answered but are not listed.");
  }
  PrintText(gHooks->NewLine());
  EndCmdApi();
  outcome.end = RunEnd::kListed;
  return outcome;
}

}  // namespace kelvaro
