#include "core/dvdrom/hex_loader.h"

#include <cstdio>
#include <cstring>

#include "core/access/access.h"
#include "core/buffers.h"
#include "core/catalogue/catalogue.h"
#include "core/catalogue/dos_lines.h"
#include "core/catalogue/message_ids.h"
#include "core/definition/definition.h"
#include "core/dvdrom/hex_reader.h"
#include "core/dvdrom/rom_transfer.h"
#include "core/edition/edition_hooks.h"
#include "core/run/run_state.h"

namespace kelvaro {

namespace {

constexpr int kFirmwareLineLimit = 1023;
constexpr int kPatchLineLimit = 255;

// Room for the longest line an edition reads, and its line end. The DOS
// program reads lines of at most 255 characters and, its stack sharing one
// 64 KB segment, is built with only that room.
#ifndef KELVARO_HEX_LINE_ROOM
#define KELVARO_HEX_LINE_ROOM (kFirmwareLineLimit + 2)
#endif
constexpr char kPatchFile[] = "G6PATCH.HEX";

// The bytes of the image buffer the block transfer sends: the image, and
// the 16 bytes after it.
constexpr std::uint32_t kTrailer = 16;
constexpr std::uint32_t kFinalBlock = 0x1000;

// A console line that says which line of the file was refused and why.
void ShowBadLine(const char* file, const HexResult& result, int line_limit) {
  char reason[128];
  switch (result.status) {
    case HexStatus::kNotHexadecimal:
      std::snprintf(reason, sizeof reason,
                    "a field holds a character that is not a hexadecimal digit");
      break;
    case HexStatus::kLineTooShort:
      std::snprintf(reason, sizeof reason, "the line is shorter than its byte count needs");
      break;
    case HexStatus::kLineTooLong:
      std::snprintf(reason, sizeof reason, "the line is longer than %d characters", line_limit);
      break;
    case HexStatus::kLinearAddress:
      std::snprintf(reason, sizeof reason,
                    "a type 04 record (extended linear address) is not read; make the file "
                    "with type 02 segment records");
      break;
    case HexStatus::kOutsideImage:
      std::snprintf(reason, sizeof reason, "its data would lie outside the %lu-byte image",
                    static_cast<unsigned long>(gDrive.gFwSize));
      break;
    default:
      return;
  }
  char line[224];
  std::snprintf(line, sizeof line, "%sLine %lu of %.12s: %s.", gHooks->NewLine(), result.line, file,
                reason);
  PrintText(line);
}

// Reads the HEX file `name` into gImage.pBuff. 0, or -1 after the message.
int ReadHexFile(const char* name, int line_limit, std::uint32_t writable) {
  const int cause = gAccess.files->OpenTextFile(name);
  if (cause != 0) {
    if (gHooks->NamesFileOnFailure()) {
      char line[64];
      std::snprintf(line, sizeof line, "\nFailed to open Firmware File (%.12s).", name);
      PrintText(line);
    } else {
      ShowFileError(cause);
    }
    return -1;
  }
  HexReader reader(gImage.pBuff, writable, static_cast<std::uint32_t>(gDrive.gFwSize));
  // Data that type 04 would move above 64 KiB must not land at the bottom
  // of the image and reach the drive there.
  reader.RefuseLinearAddress();
  char line[KELVARO_HEX_LINE_ROOM];
  // Never more than the room, whatever limit the edition asks for.
  const int room = line_limit + 2 < static_cast<int>(sizeof line) ? line_limit + 2
                                                                  : static_cast<int>(sizeof line);
  for (;;) {
    const int got = gAccess.files->ReadTextLine(line, room);
    if (got == kTextEnd) break;
    if (got < 0) {
      if (gHooks->NamesFileOnFailure()) {
        char message[64];
        std::snprintf(message, sizeof message, "\nFailed to read Firmware File (%.12s).", name);
        PrintText(message);
      } else {
        ShowFileError(-got);
      }
      gAccess.files->CloseTextFile();
      return -1;
    }
    if (got == kTextLineTooLong) {
      reader.FeedTooLong();
      break;
    }
    if (!reader.Feed(line, std::strlen(line))) break;
  }
  gAccess.files->CloseTextFile();

  const HexResult& result = reader.result();
  if (result.status == HexStatus::kOk) return 0;
  gHooks->Say(kMsgNoStartCharacter, kStyleConsole, kDosNoStartCharacter);
  ShowBadLine(name, result, line_limit);
  return -1;
}

// An image that the buffers and the block transfer can carry: at least the
// final 4 KiB block, the 16 bytes after it inside both buffers, and every
// block the transfer sends inside the image buffer.
bool ImageSizeFits() {
  const auto size = static_cast<unsigned long>(gDrive.gFwSize);
  return gDrive.gFwSize >= static_cast<std::int32_t>(kFinalBlock) && gImage.pBuff != nullptr &&
         gImage.pText != nullptr && size + kTrailer <= gImage.gTextSize &&
         size + kTrailer <= gImage.gBuffSize && TransferEnd(size) <= gImage.gTextSize;
}

// 0xFF where no record writes: an image in the work buffer is filled in
// whole 4 KiB steps.
void FillImage(std::uint32_t size) {
  if (!gHooks->ImageInWorkBuffer()) {
    std::memset(gImage.pBuff, 0xFF, size);
    return;
  }
  for (std::uint32_t filled = 0; filled < size && filled + 0x1000 <= gImage.gBuffSize;
       filled += 0x1000) {
    std::memset(gImage.pBuff + filled, 0xFF, 0x1000);
  }
}

}  // namespace

int LoadHexToBuf() {
  if (!ImageSizeFits()) return -1;
  const auto size = static_cast<std::uint32_t>(gDrive.gFwSize);
  FillImage(size);
  const int line_limit = gHooks->HexLineLimit();
  // Data may only land inside the image.
  if (ReadHexFile(gDrive.gFwFile, line_limit, size) != 0) return -1;
  // An image in the work buffer stays where it was read: gImage.pText is gImage.pBuff.
  if (!gHooks->ImageInWorkBuffer()) std::memcpy(gImage.pText, gImage.pBuff, size);
  gHooks->Say(kMsgFirmwareLoaded, kStyleConsole, kDosFirmwareLoaded);
  return 0;
}

int LoadPatchToBuf() {
  gImage.gPatchLoaded = 0;
  if (!ImageSizeFits() || gImage.gBuffSize < kPatchWindowEnd || gImage.gTextSize < kPatchWindowEnd)
    return -1;
  // The window may lie past the image: it is filled too, so that bytes no
  // patch record covers are FFh and not what an earlier read left there.
  const std::uint32_t fill = static_cast<std::uint32_t>(gDrive.gFwSize) > kPatchWindowEnd
                                 ? static_cast<std::uint32_t>(gDrive.gFwSize)
                                 : kPatchWindowEnd;
  std::memset(gImage.pBuff, 0xFF, fill);
  if (ReadHexFile(kPatchFile, kPatchLineLimit, static_cast<std::uint32_t>(gImage.gBuffSize)) != 0) {
    return -1;
  }
  std::memcpy(gImage.pText + kPatchWindowStart, gImage.pBuff + kPatchWindowStart,
              kPatchWindowEnd - kPatchWindowStart);
  gImage.gPatchLoaded = 1;
  ShowMsgId(kMsgPatchLoaded, kStyleConsole);
  return 0;
}

}  // namespace kelvaro
