// The Linux program's answers to the shared procedures: the steps, texts and
// time-outs of a pass-through transport that reports the drive's own sense
// (as the Windows NT program's does, with no IEEE 1394 or Intel driver
// cases), with what a Linux user and a script need besides: each drive named
// by its node, a progress line a log can hold, signals held while a drive is
// changed, a battery check, a question before a DVD-ROM drive is changed,
// and exit statuses that tell the outcomes apart.
#pragma once

#include "core/edition/edition_hooks.h"

namespace kelvaro::linux_edition {

class LinuxHooks final : public EditionHooks {
 public:
  const char* CatalogueText(int code) const override;
  bool AsksQuestions() const override;
  const char* NewLine() const override;
  const char* OfferedVersion() const override;
  bool ConfirmShowsDates() const override;
  int Say(int code, int style, const char* own_line) const override;

  int DriveAt(int index) const override;
  const char* StartLine(int drive) const override;
  bool ReportsRunOutcome() const override;
  void DriveDone(int index, DriveOutcome outcome) const override;
  void DriveListed(const ListedDrive& drive) const override;

  bool MayChangeDrive() const override;
  void HoldInterruptions() const override;
  void ReleaseInterruptions() const override;
  int StopAfterDrive() const override;

  std::uint32_t InquiryTimeout(std::uint32_t asked) const override;
  std::uint32_t StartTimeout() const override;
  bool SenseNeedsRequest() const override;
  bool ReflashOnDefaultTimeout() const override;
  bool TransportAnswersLate(bool drive_answers_late) const override;
  bool RetriesInquiryAfterReflash() const override;
  bool ShortDate(const std::uint8_t* inq) const override;
  bool KernelRevision(const std::uint8_t* inq) const override;
  bool ImageInWorkBuffer() const override;

  void ShowChosenFile() const override;
  void ShowProgress(long percent) const override;
  void ShowTransferComplete(bool reflashes) const override;
  bool StopsDiscFirst() const override;
  bool UnknownDiscSenseIsReady() const override;
  bool AutoInsertNotifies() const override;
  std::uint32_t SettleInKernel() const override;
  bool JudgesSwitchBack() const override;
  std::uint32_t SwitchBackTimeout(int model) const override;
  std::uint32_t TimeoutAfterSwitchBack() const override;
  bool RefusedSwitchBackAccepted(bool scsi_drive, std::uint8_t key) const override;
  std::uint32_t PauseAfterSwitchBack(bool refused) const override;
  bool DriverEndsTransfer() const override;

  bool ConfirmsDvdromUpdate() const override;
  bool NamesFileOnFailure() const override;
  int HexLineLimit() const override;
  bool TakesPatch() const override;
  bool ShowsModelPair() const override;
  const char* TrailerTag(bool patched) const override;
  ReflashWait ReflashWaiting() const override;
  bool RefusesEarlyRomVersions() const override;
};

const EditionHooks& TheLinuxHooks();

}  // namespace kelvaro::linux_edition
