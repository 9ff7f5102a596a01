// The questions the Windows edition asks in message boxes, asked on the
// terminal instead.
#pragma once

namespace kelvaro::linux_edition {

// Shows a box's `text` and `flags` (MessageBox flags) on the console. A
// Yes/No or OK/Cancel question is answered at the terminal; with --yes it
// answers Yes (or OK) itself and says so; without a terminal and without
// --yes it answers No (or Cancel) and says why. A box with only OK shows
// nothing more: its text is already on the console. Returns the button
// (1 OK, 2 Cancel, 6 Yes, 7 No).
int AskOnTerminal(const char* text, unsigned flags);

}  // namespace kelvaro::linux_edition
