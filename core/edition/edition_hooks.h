// What the shared procedures ask of the edition that runs them, wherever the
// Windows program and the DOS program differ: their wording, their waits and
// time-outs, the layout of their buffers and the steps only one of them
// takes. Each edition provides one; RunProgram sets gHooks beside gAccess
// for the run, and the shared procedures never ask which edition runs.
#pragma once

#include <cstdint>

#include "core/run/drive_window.h"

namespace kelvaro {

struct ListedDrive;

class EditionHooks {
 public:
  virtual ~EditionHooks() = default;

  // ---- Texts.

  // The format of catalogued message `code` in this edition and language, or
  // nullptr when it has none.
  virtual const char* CatalogueText(int code) const = 0;
  // Messages may go to a box and questions wait for an answer.
  virtual bool AsksQuestions() const = 0;
  // The line break this edition's own console lines begin with.
  virtual const char* NewLine() const = 0;
  // The version the questions and the already-this-version line name.
  virtual const char* OfferedVersion() const = 0;
  // The update confirmation names the firmware dates too.
  virtual bool ConfirmShowsDates() const = 0;
  // A step's message: catalogued message `code` in `style`, or, where this
  // edition words the step itself, `own_line` (nullptr: the catalogue's).
  // Returns the box's answer, or 0.
  virtual int Say(int code, int style, const char* own_line) const = 0;

  // ---- The run.

  // The IDE position or table index of the `index`-th drive enumeration found.
  virtual int DriveAt(int index) const = 0;
  // The line that starts the update of drive `drive`, where this edition
  // words it itself; nullptr for the catalogue's.
  virtual const char* StartLine(int drive) const = 0;
  // The run's end is reported: why it stopped, or how many drives were
  // updated.
  virtual bool ReportsRunOutcome() const = 0;
  // After the drives were looked for: true when the run ends at once, before
  // any drive is checked or changed (the drive the command line names is not
  // there; the edition has said so).
  virtual bool EndsRunAfterSearch() const { return false; }
  // The update of the `index`-th drive found has ended so.
  virtual void DriveDone(int /*index*/, DriveOutcome /*outcome*/) const {}
  // The listing's verdict on one drive.
  virtual void DriveListed(const ListedDrive& /*drive*/) const {}

  // ---- While a drive is being changed.

  // The current drive may be changed now; false after saying why (the
  // computer runs on a battery that is nearly empty).
  virtual bool MayChangeDrive() const { return true; }
  // The current drive is about to be changed: from here until its update
  // ends, what would end the program (an interruption, a closed terminal)
  // waits, and the computer does not go to sleep.
  virtual void HoldInterruptions() const {}
  // Its update has ended: interruptions act again.
  virtual void ReleaseInterruptions() const {}
  // After a drive's update: the signal that ends the run at once (an
  // interruption arrived while the drive was being changed, and was said),
  // or 0 to go on.
  virtual int StopAfterDrive() const { return 0; }

  // ---- Commands.

  // The time-out of an INQUIRY whose caller asks for `asked` ms.
  virtual std::uint32_t InquiryTimeout(std::uint32_t asked) const = 0;
  // The time-out the first drive's checks run on (step_timeouts.h: the
  // edition's start value).
  virtual std::uint32_t StartTimeout() const = 0;
  // The sense of a failed command must be asked for with REQUEST SENSE (the
  // Windows transports keep it themselves).
  virtual bool SenseNeedsRequest() const = 0;
  // The current drive's re-flash runs on the transport's default time-out.
  virtual bool ReflashOnDefaultTimeout() const = 0;
  // The transport passes the drive's answer on late, so an inquiry after a
  // re-flash that failed is tried again; `drive_answers_late` when the model
  // is slow to answer after a re-flash.
  virtual bool TransportAnswersLate(bool drive_answers_late) const = 0;

  // ---- Inquiry data.

  // The inquiry after a re-flash waits and retries for drives that answer
  // late.
  virtual bool RetriesInquiryAfterReflash() const = 0;
  // The running firmware's date in `inq` is the short yy/mm/dd form.
  virtual bool ShortDate(const std::uint8_t* inq) const = 0;
  // The revision in `inq` is a kernel's.
  virtual bool KernelRevision(const std::uint8_t* inq) const = 0;

  // ---- Buffers.

  // The image is loaded and checked in the work buffer itself (gImage.pText is
  // gImage.pBuff), a DVD-RW part file a piece at a time.
  virtual bool ImageInWorkBuffer() const = 0;

  // ---- DVD-RW steps.

  // Names the firmware file before the drive is checked, where this edition
  // does.
  virtual void ShowChosenFile() const = 0;
  // The progress line of the transfer at `percent`.
  virtual void ShowProgress(long percent) const = 0;
  // The line that closes a complete transfer; `reflashes` when the drive
  // re-flashes before it reboots.
  virtual void ShowTransferComplete(bool reflashes) const = 0;

  // A disc is stopped before the drive is asked whether one is in.
  virtual bool StopsDiscFirst() const = 0;
  // A sense the disc check does not know, with no failure of the transport
  // itself, means the drive is ready (the driver reports senses of its own).
  virtual bool UnknownDiscSenseIsReady() const = 0;
  // The current drive sits on IEEE 1394 with Windows' auto insert
  // notification on, which the A30 cannot be changed under.
  virtual bool AutoInsertNotifies() const = 0;
  // After the switch to the kernel was accepted: the pause the drive needs.
  // Returns the time-out of the commands after it that state none of their
  // own: the kernel checks' inquiries, and on a retry the drive's checks when
  // no piece went.
  virtual std::uint32_t SettleInKernel() const = 0;
  // The switch back is judged by its sense and the drive's OEM kind (else any
  // refusal fails it and fixed pauses follow).
  virtual bool JudgesSwitchBack() const = 0;
  // The time-out of the switch back for model `model`.
  virtual std::uint32_t SwitchBackTimeout(int model) const = 0;
  // The time-out of the commands after the switch back that state none of
  // their own: the inquiry of the new revision, a retry's checks, the next
  // drive's.
  virtual std::uint32_t TimeoutAfterSwitchBack() const = 0;
  // A switch back the drive refused with sense key `key` still counts as
  // accepted: the drive reboots before it answers (`scsi_drive`: its OEM kind
  // is the SCSI one).
  virtual bool RefusedSwitchBackAccepted(bool scsi_drive, std::uint8_t key) const = 0;
  // The pause in ms after the switch back that ends a complete transfer
  // (`refused`: the drive refused it), before the new revision is read; 0
  // for none.
  virtual std::uint32_t PauseAfterSwitchBack(bool refused) const = 0;
  // The drive's driver takes the transfer's end as the switch back: the 100%
  // and rebooting lines come before the normal part's last piece, no closing
  // line follows it, and a drive still in its kernel after a complete
  // transfer is switched back once more, with a pause, before the retry
  // question.
  virtual bool DriverEndsTransfer() const = 0;

  // ---- DVD-ROM steps.

  // Asks before the DVD-ROM drive is changed, where no answer for all
  // drives covers it; false when the answer is No.
  virtual bool ConfirmsDvdromUpdate() const { return true; }

  // A firmware file that cannot be opened or read is named on the console
  // (else the cause of the failure is shown).
  virtual bool NamesFileOnFailure() const = 0;
  // The longest line of a HEX file that is read.
  virtual int HexLineLimit() const = 0;

  // The G6 patch is loaded for the drive that takes it.
  virtual bool TakesPatch() const = 0;
  // The image's model text is shown beside the expected one when they differ.
  virtual bool ShowsModelPair() const = 0;
  // The four characters of the block tag that goes behind the image in its
  // trailer, or nullptr for none; `patched` when the G6 patch was loaded.
  virtual const char* TrailerTag(bool patched) const = 0;
  // How the re-flash is waited for.
  enum class ReflashWait {
    kOneCommand,        // one command with its own long time-out
    kCommandThenCount,  // the command is waited for, then a countdown runs
    kCountWhilePosted,  // the command is posted and its end polled during a countdown
  };
  virtual ReflashWait ReflashWaiting() const = 0;
  // The DVD-ROM model that is checked so may not be updated below version
  // 1.08 here.
  virtual bool RefusesEarlyRomVersions() const = 0;
};

// The hooks of the edition that runs; set by RunProgram for the run.
extern const EditionHooks* gHooks;

}  // namespace kelvaro
