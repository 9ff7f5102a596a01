/*
 * Emulates the DVD-RW recorder's command set. Run dispatches each command by opcode, and WRITE
 * BUFFER drives the firmware update state held in kernel_. Entering the kernel clears both staged
 * parts and the failure mark. Pieces then collect in normal_part_ or kernel_part_ only while
 * kernel_ is set, and Reflash turns them into the drive's new identity and hashes before clearing
 * them. The scenario counters (unit_attentions_, stay_in_kernel_, keep_old_firmware_) each alter
 * the next few matching events and count down to zero, while PowerLoss, Reset and
 * NoteFailedCommand let injected faults change this state.
 */
#include "emu/drives/dvdrw_drive.h"

#include <array>

#include "core/command/vendor_buffers.h"
#include "emu/drives/inquiry_data.h"

namespace kelvaro::emu {
namespace {

// Size of the READ BUFFER info block; the three 8-byte texts placed at 10h, 18h and 20h all fit
// inside it.
constexpr std::size_t kInfoBlockSize = 0x30;
// REPORT KEY format code, compared with the low six bits of CDB byte 10.
constexpr std::uint8_t kRpcStateFormat = 8;
// A kernel part is taken only when its whole size is exactly this; any other size leaves the
// kernel's identity and hash as they were.
constexpr std::uint32_t kKernelPartSize = 0x20000;

// Texts in a received part; bytes the part does not reach read as spaces.
std::string TextAt(const Bytes& part, std::size_t at, std::size_t width) {
  std::string text(width, ' ');
  // Stops at the width or at the part's end, whichever comes first: with a 100h-byte part,
  // TextAt(part, 0xF0, 8) copies all eight bytes, but TextAt(part, 0x150, 4) returns four spaces.
  for (std::size_t i = 0; i < width && at + i < part.size(); ++i) {
    text[i] = static_cast<char>(part[at + i]);
  }
  return text;
}

template <std::size_t N>
void PutText(std::array<std::uint8_t, N>& block, std::size_t at, const std::string& text) {
  // Text longer than the room left before N is cut; a shorter text leaves the block's zero bytes
  // after it, so nothing pads it with spaces.
  for (std::size_t i = 0; i < text.size() && at + i < N; ++i) {
    block[at + i] = static_cast<std::uint8_t>(text[i]);
  }
}

// The same test serves WriteBuffer and NoteFailedCommand, so a faulted piece for either buffer
// marks the received parts as unreliable.
bool IsPiece(const Command& c) {
  return c.Opcode() == kOpWriteBuffer && c.BufferMode() == kBufModePiece &&
         (c.BufferId() == kBufIdNormalPart || c.BufferId() == kBufIdKernelPart);
}

}  // namespace

DvdrwDrive::DvdrwDrive(const DriveSpec& config)
    : config_(config),
      kernel_(config.kernel_mode),
      disc_(config.disc),
      unit_attentions_(config.unit_attentions),
      stay_in_kernel_(config.stay_in_kernel),
      keep_old_firmware_(config.keep_old_firmware) {}

// Dispatches on the opcode alone; an opcode not listed fails with an invalid-opcode check
// condition, which the base class keeps for REQUEST SENSE.
CommandReply DvdrwDrive::Run(const Command& c) {
  switch (c.Opcode()) {
    case kOpTestUnitReady:
      return TestUnitReady();
    case kOpRequestSense:
      return RequestSense(c);
    case kOpInquiry:
      return InquiryReply(c, config_, Revision(), Date());
    case kOpStartStopUnit:
      return StartStopUnit(c);
    case kOpWriteBuffer:
      return WriteBuffer(c);
    case kOpReadBuffer:
      return ReadBuffer(c);
    case kOpReportKey:
      return ReportKey(c);
    default:
      return CheckCondition(kInvalidOpcode);
  }
}

CommandReply DvdrwDrive::TestUnitReady() {
  // Pending unit attentions come first and are used up one per call: with unit_attentions_ at 2,
  // the first two calls fail with 06/29/00 before the disc state is looked at.
  if (unit_attentions_ > 0) {
    --unit_attentions_;
    return CheckCondition({0x06, 0x29, 0x00});  // power on or reset occurred
  }
  switch (disc_) {
    case DiscState::kReady:
      return Good();
    case DiscState::kBecomingReady:
      return CheckCondition({0x02, 0x04, 0x01});
    case DiscState::kNotReady0402:
      return CheckCondition({0x02, 0x04, 0x02});
    case DiscState::kNone:
      break;
  }
  return CheckCondition({0x02, 0x3A, 0x00});  // medium not present
}

CommandReply DvdrwDrive::StartStopUnit(const Command& c) {
  const bool load_eject = (c.Byte(4) & 0x02) != 0;
  const bool start = (c.Byte(4) & 0x01) != 0;
  // Only an eject (LoEj set, Start clear) changes state, and the disc is then gone; a load does
  // not bring a disc back, and the command answers good on every path.
  if (load_eject && !start) disc_ = DiscState::kNone;
  return Good();
}

CommandReply DvdrwDrive::ReadBuffer(const Command& c) {
  // Only this one mode and buffer pair is answered; any other is an invalid field.
  if (c.BufferMode() != kBufModeDriveInfo || c.BufferId() != kBufIdDriveInfo)
    return CheckCondition(kInvalidField);
  std::array<std::uint8_t, kInfoBlockSize> block{};
  PutText(block, 0x10, config_.hw);
  PutText(block, 0x18, config_.kernel_oem);
  // The kernel does not know which normal firmware it will boot.
  PutText(block, 0x20, kernel_ ? std::string(8, ' ') : config_.normal_oem);
  return DataIn(c, block.data(), block.size(), c.BufferLength());
}

CommandReply DvdrwDrive::ReportKey(const Command& c) {
  // Only the RPC-state format is served, and the reply's length limit comes from the two-byte
  // field at CDB byte 8.
  if ((c.Byte(10) & 0x3F) != kRpcStateFormat) return CheckCondition(kInvalidField);
  const std::array<std::uint8_t, 8> rpc_state = {
      0x00, 0x06, 0x00, 0x00, 0x00, 0xFE, config_.rpc_scheme, 0x00};
  return DataIn(c, rpc_state.data(), rpc_state.size(), c.Field(8, 2));
}

CommandReply DvdrwDrive::WriteBuffer(const Command& c) {
  // The mode fixes the order the drive insists on: entering the kernel needs nothing, but a
  // re-flash or a piece needs kernel_ set, else it fails with a sequence error and changes
  // nothing.
  switch (c.BufferMode()) {
    case kBufModeEnterKernel:
      if (c.BufferId() != kBufIdControl) return CheckCondition(kInvalidField);
      EnterKernel();
      return Good();
    case kBufModeReflash:
      if (c.BufferId() != kBufIdControl) return CheckCondition(kInvalidField);
      if (!kernel_) return CheckCondition(kSequenceError);
      Reflash();
      return Good();
    case kBufModePiece: {
      // IsPiece rejects any buffer id other than the normal and kernel parts.
      if (!IsPiece(c)) return CheckCondition(kInvalidField);
      if (!kernel_) return CheckCondition(kSequenceError);
      StagedPart& part = c.BufferId() == kBufIdNormalPart ? normal_part_ : kernel_part_;
      // Each piece is stored at its buffer offset within the chosen part, with the command's out
      // length as its size.
      part.Store(c.BufferOffset(), c.data, c.OutLength());
      return Good();
    }
    default:
      return CheckCondition(kInvalidField);
  }
}

void DvdrwDrive::EnterKernel() {
  // Entering the kernel while already in it still drops staged pieces and the failure mark, so the
  // host can restart a transfer from the beginning.
  kernel_ = true;
  ClearStaged();
  piece_failed_ = false;
}

void DvdrwDrive::Reflash() {
  // A pending stay-in-kernel count makes this re-flash take nothing: the staged parts are dropped
  // and kernel_ stays set.
  if (stay_in_kernel_ > 0) {
    --stay_in_kernel_;
    ClearStaged();
    return;
  }
  // After a failed piece since the kernel was entered, neither part is taken; the drive stays in
  // the kernel and the staged data is dropped.
  if (!piece_failed_) {
    // The kernel part is taken apart from the normal part, and taking it alone does not leave the
    // kernel.
    if (kernel_part_.WholeSize() == kKernelPartSize) {
      const Bytes& part = kernel_part_.bytes();
      config_.kernel_revision = TextAt(part, 0x150, 4);
      config_.kernel_date = TextAt(part, 0x130, 8);
      config_.kernel_oem = TextAt(part, 0xD0, 8);
      kernel_sha256_ = Sha256Hex(part.data(), kKernelPartSize);
    }
    // With keep_old_firmware_ at 1, the first normal part that has a whole size is rejected and
    // the drive returns to its old normal firmware with its identity unchanged; the next one is
    // taken.
    if (const auto size = normal_part_.WholeSize(); size && keep_old_firmware_ > 0) {
      // The drive rejects what it received and boots its old firmware.
      --keep_old_firmware_;
      kernel_ = false;
    } else if (size) {
      const Bytes& part = normal_part_.bytes();
      config_.revision = TextAt(part, 0x90, 4);
      config_.date = TextAt(part, 0x130, 8);
      config_.normal_oem = TextAt(part, 0xF0, 8);
      // The recorded size and hash cover only the first size bytes of the received part.
      normal_size_ = *size;
      normal_sha256_ = Sha256Hex(part.data(), *size);
      kernel_ = false;
    }
  }
  // Both return paths clear the staged parts, so pieces never carry over into a later re-flash.
  ClearStaged();
}

void DvdrwDrive::ClearStaged() {
  normal_part_.Clear();
  kernel_part_.Clear();
}

void DvdrwDrive::NoteFailedCommand(const Command& c) {
  // Only pieces matter here; a faulted enter-kernel or re-flash command leaves the staged state
  // alone.
  if (IsPiece(c)) piece_failed_ = true;
}

void DvdrwDrive::PowerLoss() {
  // Whatever the drive was doing, it boots into its kernel with nothing
  // received.
  EnterKernel();
}

void DvdrwDrive::Reset() {
  // The kernel boots again with nothing received; the normal firmware, which
  // has no flashing under way, simply starts again.
  if (kernel_) EnterKernel();
}

DriveRecord DvdrwDrive::State() const {
  DriveRecord r;
  r.at = config_.at.text;
  // Revision and date follow kernel_, so the record shows the kernel's identity while the drive
  // sits in its kernel.
  r.mode = kernel_ ? "kernel" : "normal";
  r.revision = Revision();
  r.date = Date();
  r.normal_size = normal_size_;
  r.normal_sha256 = normal_sha256_;
  r.kernel_sha256 = kernel_sha256_;
  return r;
}

}  // namespace kelvaro::emu
