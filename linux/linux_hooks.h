// The Linux program's answers to the shared procedures: those of the Windows
// NT program (the same pass-through steps, texts and time-outs), with what a
// Linux user and a script need besides: each drive named by its node, a
// progress line a log can hold, signals held while a drive is changed, a
// battery check, a question before a DVD-ROM drive is changed, and exit
// statuses that tell the outcomes apart.
#pragma once

#include "win32/win32_hooks.h"

namespace kelvaro::linux_edition {

class LinuxHooks final : public win32::Win32EditionHooks {
 public:
  int Say(int code, int style, const char* own_line) const override;
  const char* StartLine(int drive) const override;
  void DriveDone(int index, DriveOutcome outcome) const override;
  void DriveListed(const ListedDrive& drive) const override;

  bool MayChangeDrive() const override;
  void HoldInterruptions() const override;
  void ReleaseInterruptions() const override;
  int StopAfterDrive() const override;

  void ShowProgress(long percent) const override;
  bool ConfirmsDvdromUpdate() const override;
};

const EditionHooks& TheLinuxHooks();

}  // namespace kelvaro::linux_edition
