// State of the one update run: how many drives were found, which one is being
// worked on, how many were updated, and the language of the system.
#pragma once

#include "core/version.h"

namespace kelvaro {

extern int gAllAuto;   // 1: update every target without a question per drive
extern int gDevn;      // number of target drives found by enumeration
extern int gDevId;     // current drive number, 0 .. gDevn - 1
extern int gComplete;  // drives updated in this run
extern int gCodePage;  // OEM code page of the system; 932 selects Japanese

void ResetRunState();

}  // namespace kelvaro
