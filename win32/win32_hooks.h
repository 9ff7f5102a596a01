// The Windows program's answers to the shared procedures: the catalogue in
// English or Japanese with boxes and questions, the transports' own sense,
// and the waits and time-outs of Windows drivers.
#pragma once

#include "core/edition/edition_hooks.h"

namespace kelvaro::win32 {

// The Windows program's hooks. The Linux program, which runs the same
// pass-through procedures, builds its own on them.
class Win32EditionHooks : public EditionHooks {
 public:
  const char* CatalogueText(int code) const override;
  bool AsksQuestions() const override;
  const char* NewLine() const override;
  const char* OfferedVersion() const override;
  bool ConfirmShowsDates() const override;
  int Say(int code, int style, const char*) const override;
  int DriveAt(int index) const override;
  const char* StartLine(int) const override;
  bool ReportsRunOutcome() const override;
  bool EndsRunAfterSearch() const override;
  bool MayChangeDrive() const override;
  void HoldInterruptions() const override;
  void ReleaseInterruptions() const override;
  int StopAfterDrive() const override;
  std::uint32_t InquiryTimeout(std::uint32_t) const override;
  bool SenseNeedsRequest() const override;
  bool ReflashOnDefaultTimeout() const override;
  bool RetriesInquiryAfterReflash() const override;
  bool ShortDate(const std::uint8_t* inq) const override;
  bool KernelRevision(const std::uint8_t* inq) const override;
  bool ImageInWorkBuffer() const override;
  void ShowChosenFile() const override;
  void ShowProgress(long percent) const override;
  void ShowTransferComplete(bool reflashes) const override;
  bool StopsDiscFirst() const override;
  void SettleInKernel() const override;
  bool JudgesSwitchBack() const override;
  std::uint32_t SwitchBackTimeout(int model) const override;
  bool NamesFileOnFailure() const override;
  int HexLineLimit() const override;
  bool TakesPatch() const override;
  bool ShowsModelPair() const override;
  bool TagsTrailer() const override;
  bool CountsDownReflash() const override;
};

const EditionHooks& Win32Hooks();

}  // namespace kelvaro::win32
