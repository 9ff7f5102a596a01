/*
 * Holds gListing, which the enumeration fills through KeepsDrive and SeeDrive for the listing to
 * read later; with gLookOnly at 0, KeepsDrive returns `target`, SeeDrive does nothing and
 * MarkLookReason calls no marker.
 */
#include "core/run/look_only.h"

#include <cstdio>
#include <cstring>

#include "core/drive/drive_data.h"

namespace kelvaro {

constinit Listing gListing{};

bool KeepsDrive(int n, bool target) {
  if (gListing.gLookOnly == 0) return target;
  // Drives numbered kListedDrives and up are counted in gUnlisted, not kept.
  if (n < kListedDrives) return true;
  ++gListing.gUnlisted;
  return false;
}

void SeeDrive(int n, const char* place, const unsigned char* inquiry, bool has_info) {
  if (gListing.gLookOnly == 0 || n < 0 || n >= kListedDrives) return;
  SeenDrive& d = gListing.gSeen[n];
  d = SeenDrive{};
  // A place longer than KELVARO_PLACE_LENGTH - 1 is cut short, always ending in a zero.
  std::snprintf(d.place, sizeof d.place, "%s", place);
  d.not_taken = nullptr;
  std::memcpy(d.inquiry, inquiry, sizeof d.inquiry);
  d.has_info = has_info;
  if (has_info) std::memcpy(d.info, gDrive.gRwInfo, sizeof d.info);
}

void MarkLookReason() {
  if (gListing.gLookOnly != 0 && gListing.gMarker != nullptr) gListing.gMarker();
}

void SetLookReasonMarker(LookReasonMarker marker) {
  gListing.gMarker = marker;
}

void ResetLookOnlyState() {
  gListing.gLookOnly = 0;
  for (SeenDrive& d : gListing.gSeen) d = SeenDrive{};
  gListing.gMarker = nullptr;
}

}  // namespace kelvaro
