#include "linux/terminal_questions.h"

#include <cctype>
#include <string>

#include "core/catalogue/catalogue.h"
#include "linux/linux_state.h"

namespace kelvaro::linux_edition {
namespace {

constexpr unsigned kButtonsMask = 0x0F;
constexpr unsigned kButtonsOkCancel = 0x01;
constexpr unsigned kButtonsYesNo = 0x04;
// How often --yes answers the same question Yes for one drive: a retry that
// keeps failing must not make an unattended run endless.
constexpr int kYesAnswersPerQuestion = 2;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Surrounding blanks do not count.
  const auto first = s.find_first_not_of(" \t\r");
  const auto last = s.find_last_not_of(" \t\r");
  return first == std::string::npos ? "" : s.substr(first, last - first + 1);
}

}  // namespace

int AskOnTerminal(const char* text, unsigned flags) {
  const unsigned buttons = flags & kButtonsMask;
  if (buttons != kButtonsYesNo && buttons != kButtonsOkCancel) return kAnswerOk;

  const bool yes_no = buttons == kButtonsYesNo;
  const int accept = yes_no ? kAnswerYes : kAnswerOk;
  const int decline = yes_no ? kAnswerNo : kAnswerCancel;
  const char* const prompt = yes_no ? "\r\n[yes/no] " : "\r\n[ok/cancel] ";
  PrintText(text);
  PrintText(prompt);

  if (gLinuxRun.gOptions->yes) {
    if (++gLinuxRun.gNotes.yes_answers[text] > kYesAnswersPerQuestion) {
      PrintText(yes_no ? "no (--yes answers this question at most twice for a drive)\r\n"
                       : "cancel (--yes answers this question at most twice for a drive)\r\n");
      return decline;
    }
    PrintText(yes_no ? "yes (--yes)\r\n" : "ok (--yes)\r\n");
    return accept;
  }
  if (!Os().StdinIsTerminal()) {
    PrintText(yes_no ? "no (no terminal to ask; --yes answers yes)\r\n"
                     : "cancel (no terminal to ask; --yes answers ok)\r\n");
    return decline;
  }
  std::string line;
  while (Os().ReadTerminalLine(line)) {
    const std::string a = Lower(line);
    if (yes_no ? (a == "y" || a == "yes") : (a == "o" || a == "ok")) return accept;
    if (yes_no ? (a == "n" || a == "no") : (a == "c" || a == "cancel")) return decline;
    PrintText(yes_no ? "Please answer yes or no: " : "Please answer ok or cancel: ");
  }
  // The input ended before an answer: nothing is done that was not agreed to.
  PrintText(yes_no ? "no (end of input)\r\n" : "cancel (end of input)\r\n");
  return decline;
}

}  // namespace kelvaro::linux_edition
