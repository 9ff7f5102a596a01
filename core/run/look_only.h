// The look-only run (--list): what the enumerations and the checks keep for
// it, and the verdicts the checks reach for one drive without touching it.
#pragma once

#include "core/command/request.h"
#include "core/run/collecting_console.h"

namespace kelvaro {

// How many drives a look-only run lists at most: as many letters as a
// Windows PC gives drives (D: to Z:). The DOS program, with its four IDE
// positions and one segment for everything, is built with 4.
#ifndef KELVARO_LISTED_DRIVES
#define KELVARO_LISTED_DRIVES 24
#endif
inline constexpr int kListedDrives = KELVARO_LISTED_DRIVES;

// Room for a drive's place: a whole Linux path. The DOS program, whose
// places are "ide0" .. "ide3", is built with 8.
#ifndef KELVARO_PLACE_LENGTH
#define KELVARO_PLACE_LENGTH 1024
#endif

// What the enumeration of a look-only run saw of each drive it kept (kept
// small: the DOS program holds it in its one segment).
struct SeenDrive {
  char place[KELVARO_PLACE_LENGTH];  // "D:", "ha0:t1", "ide0", "/dev/sr0"
  unsigned char inquiry[48];         // its answer to INQUIRY, up to the date text
  unsigned char info[40];            // its drive information block, up to the marks
  bool has_info;                     // false: the drive did not give one
  const char* not_taken;             // why an update would pass it by before any check
                                     // (mounted, held by another program), or nullptr
};

// The enumeration keeps a drive it probed as drive `n`: every drive in a
// look-only run, else only targets. `target` is ChkInq's verdict.
bool KeepsDrive(int n, bool target);

// Notes drive `n` as the enumeration saw it (the probes' data in gDrive.gInq or
// `inquiry`, and gDrive.gRwInfo), where a look-only run lists it.
void SeeDrive(int n, const char* place, const unsigned char* inquiry, bool has_info);

// What the listing found for one drive, as an edition reports it.
struct ListedDrive {
  const SeenDrive* seen;
  // "would-update", "current", "refused", "refused-stops-run",
  // "not-applicable" (no definition row, or no procedure for its family)
  const char* verdict;
  const char* to;     // the version an update would install, or ""
  const char* words;  // the program's words for the verdict, lines as said
};

// The lines the checks said from here on are the reason for their verdict
// (what came before only describes the drive). Does nothing in an update.
void MarkLookReason();

// Set by the run that collects the checks' lines.
using LookReasonMarker = void (*)();
void SetLookReasonMarker(LookReasonMarker marker);

struct Listing {
  // 1 while the program only looks: the enumerations keep every drive that
  // answers INQUIRY, the checks ask nothing, stop no disc and send no command
  // that changes the drive.
  int gLookOnly{};
  // Drives the enumeration of a look-only run found beyond kListedDrives:
  // the listing says how many it leaves out.
  int gUnlisted{};
  SeenDrive gSeen[kListedDrives]{};
  LookReasonMarker gMarker{};
  // The checks' console while they look at one drive.
  CollectingConsole gCollector{};
  // The text of the one output line under construction: lines are built one
  // after the other, never inside each other, and the DOS program's stack is
  // small.
  char gLineText[240]{};
};

// What a look-only run keeps. It outlives the calls that fill it: the
// enumeration notes each drive it sees, and the listing reads them after the
// checks of every drive.
extern Listing gListing;

void ResetLookOnlyState();

}  // namespace kelvaro
