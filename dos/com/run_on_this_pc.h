// The DOS program's whole run on the PC it finds itself on.
#pragma once

namespace kelvaro::dos::com {

// Refuses virtual 8086 mode, installs the break handlers, runs the DOS
// edition and puts the handlers back. Returns the exit code.
int RunOnThisPc();

}  // namespace kelvaro::dos::com
