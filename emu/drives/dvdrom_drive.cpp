/*
 * Emulates a DVD-ROM drive's firmware interface: Run dispatches each command by opcode, READ
 * BUFFER reads the ROM image and WRITE BUFFER replaces it. An update goes in order: entering
 * update mode copies the ROM into staged_, and block writes land in staged_ or, past the ROM's
 * end, in trailer_. A reflash swaps staged_ in, rereads the revision and leaves update mode. Block
 * and reflash commands outside update mode fail with a sequence error. State reports the ROM's
 * digest and the trailer bytes.
 */
#include "emu/drives/dvdrom_drive.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/command/vendor_buffers.h"
#include "emu/drives/inquiry_data.h"

namespace kelvaro::emu {
namespace {

constexpr std::uint8_t kErased = 0xFF;

// The ROM's digest for the report. Runs of one scenario report the same few
// ROMs over and over (the one at power-on, the one an update leaves), so the
// last digests are kept with the bytes they were taken of.
std::string RomDigest(const Bytes& rom) {
  struct Known {
    Bytes rom;
    std::string digest;
  };
  // Two slots per thread, filled in turn; a slot with an empty digest is unused. A hit still
  // compares the whole image but spares the hash.
  thread_local Known known[2];
  thread_local std::size_t next = 0;
  for (const Known& k : known) {
    if (!k.digest.empty() && k.rom == rom) return k.digest;
  }
  Known& k = known[next];
  next = (next + 1) % 2;
  k.rom = rom;
  k.digest = Sha256Hex(rom.data(), rom.size());
  return k.digest;
}

}  // namespace

DvdromDrive::DvdromDrive(const DriveSpec& config, Bytes rom)
    : config_(config), rom_(std::move(rom)), revision_(config.revision) {}

CommandReply DvdromDrive::Run(const Command& c) {
  switch (c.Opcode()) {
    case kOpTestUnitReady:
    case kOpStartStopUnit:
      return Good();
    case kOpRequestSense:
      return RequestSense(c);
    case kOpInquiry:
      return InquiryReply(c, config_, revision_, config_.date);
    case kOpWriteBuffer:
      return WriteBuffer(c);
    case kOpReadBuffer:
      return ReadBuffer(c);
    default:
      return CheckCondition(kInvalidOpcode);
  }
}

CommandReply DvdromDrive::ReadBuffer(const Command& c) {
  if (c.BufferMode() != kBufModeRom || c.BufferId() != kBufIdRomImage) {
    return CheckCondition(kInvalidField);
  }
  // Only what the host asked for is built; past the ROM's end the bus reads
  // erased flash.
  const std::uint32_t size = std::min(c.length, c.BufferLength());
  Bytes bytes(size, kErased);
  // Example: with a 2 MiB ROM (2097152 bytes), offset 2097150 and size 8 return two ROM bytes
  // followed by six of 0xFF. An offset at or past the end returns only 0xFF.
  const std::size_t offset = c.BufferOffset();
  if (offset < rom_.size()) {
    const std::size_t from_rom = std::min<std::size_t>(size, rom_.size() - offset);
    std::copy_n(rom_.begin() + static_cast<std::ptrdiff_t>(offset), from_rom, bytes.begin());
  }
  return DataIn(c, bytes.data(), bytes.size(), size);
}

CommandReply DvdromDrive::WriteBuffer(const Command& c) {
  if (c.BufferMode() != kBufModeRom) return CheckCondition(kInvalidField);
  switch (c.BufferId()) {
    case kBufIdEnterUpdate:
      EnterUpdateMode();
      return Good();
    case kBufIdBlock:
      if (!update_mode_) return CheckCondition(kSequenceError);
      StoreBlock(c.BufferOffset(), c.data, c.OutLength());
      return Good();
    case kBufIdReflash: {
      if (!update_mode_) return CheckCondition(kSequenceError);
      Reflash();
      CommandReply reply = Good();
      reply.duration_ms = config_.reflash_ms;
      return reply;
    }
    default:
      return CheckCondition(kInvalidField);
  }
}

void DvdromDrive::StoreBlock(std::uint32_t offset, const std::uint8_t* bytes, std::uint32_t size) {
  std::uint32_t i = 0;
  if (offset < rom_.size()) {
    // Example: with a 100-byte ROM, offset 96 and size 8 put four bytes into staged_[96..99] and
    // four into trailer_ at keys 100 to 103.
    i = static_cast<std::uint32_t>(std::min<std::size_t>(size, rom_.size() - offset));
    std::copy_n(bytes, i, staged_.begin() + static_cast<std::ptrdiff_t>(offset));
  }
  for (; i < size; ++i) {
    trailer_[static_cast<std::uint32_t>(static_cast<std::size_t>(offset) + i)] = bytes[i];
  }
}

void DvdromDrive::Reflash() {
  // After the swap staged_ holds the old image, which LeaveUpdateMode drops.
  rom_.swap(staged_);
  if (config_.rom_revision_offset) {
    // The revision is the four bytes at the configured offset of the new image, and places past
    // its end read as erased. Without an offset the revision stays as it was.
    const std::size_t at = *config_.rom_revision_offset;
    std::string revision(4, static_cast<char>(kErased));
    for (std::size_t i = 0; i < 4 && at + i < rom_.size(); ++i) {
      revision[i] = static_cast<char>(rom_[at + i]);
    }
    revision_ = revision;
  }
  LeaveUpdateMode();
}

void DvdromDrive::EnterUpdateMode() {
  update_mode_ = true;
  // Blocks change only this copy, so the ROM in use stays whole until the reflash.
  staged_ = rom_;
}

void DvdromDrive::LeaveUpdateMode() {
  update_mode_ = false;
  staged_ = Bytes();
}

void DvdromDrive::PowerLoss() {
  // A power loss drops the staged image, and the ROM keeps what was last flashed.
  LeaveUpdateMode();
}

DriveRecord DvdromDrive::State() const {
  DriveRecord r;
  r.at = config_.at.text;
  r.mode = update_mode_ ? "update" : "normal";
  r.revision = revision_;
  r.date = config_.date;
  r.rom_sha256 = RomDigest(rom_);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  // Two lowercase hex digits per trailer byte, in the map's iteration order.
  for (const auto& [offset, byte] : trailer_) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0xF];
  }
  r.trailer_hex = hex;
  return r;
}

}  // namespace kelvaro::emu
