#include "core/run/look_only.h"

#include <cstdio>
#include <cstring>

#include "core/drive/drive_data.h"

namespace kelvaro {

int gLookOnly = 0;
int gUnlisted = 0;
SeenDrive gSeen[kListedDrives];

namespace {
LookReasonMarker gMarker = nullptr;
}  // namespace

bool KeepsDrive(int n, bool target) {
  if (gLookOnly == 0) return target;
  if (n < kListedDrives) return true;
  ++gUnlisted;
  return false;
}

void SeeDrive(int n, const char* place, const unsigned char* inquiry, bool has_info) {
  if (gLookOnly == 0 || n < 0 || n >= kListedDrives) return;
  SeenDrive& d = gSeen[n];
  d = SeenDrive{};
  std::snprintf(d.place, sizeof d.place, "%s", place);
  d.not_taken = nullptr;
  std::memcpy(d.inquiry, inquiry, sizeof d.inquiry);
  d.has_info = has_info;
  if (has_info) std::memcpy(d.info, gRwInfo, sizeof d.info);
}

void MarkLookReason() {
  if (gLookOnly != 0 && gMarker != nullptr) gMarker();
}

void SetLookReasonMarker(LookReasonMarker marker) {
  gMarker = marker;
}

void ResetLookOnlyState() {
  gLookOnly = 0;
  for (SeenDrive& d : gSeen) d = SeenDrive{};
  gMarker = nullptr;
}

}  // namespace kelvaro
