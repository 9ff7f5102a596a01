#include "core/dvdrom/rom_transfer.h"

#include <cstdio>
#include <cstring>

#include "core/access/clock.h"
#include "core/access/command_transport.h"
#include "core/buffers.h"
#include "core/catalogue/catalogue.h"
#include "core/catalogue/catalogue_tables.h"
#include "core/command/command_set.h"
#include "core/command/request.h"
#include "core/command/sense_view.h"
#include "core/command/step_timeouts.h"
#include "core/definition/definition.h"
#include "core/drive/drive_state.h"
#include "core/dvdrom/hex_loader.h"
#include "core/dvdrom/rom_model_table.h"
#include "core/edition/edition_hooks.h"
#include "core/run/run_state.h"

namespace kelvaro {
namespace {

constexpr long kBlock = 0x8000;
constexpr long kFinalBlock = 0x1000;
constexpr unsigned short kFinalLength = 0x1010;
constexpr long kTrailer = 16;
constexpr long kTagLength = 4;
constexpr int kCountdownSeconds = 30;
// A posted re-flash still running after the countdown is waited for up to
// this long from when it was sent; then it is ended and the update failed.
constexpr long kReflashLimitSeconds = 120;

// The 16 bytes that travel behind the image: the tag, then the bytes of the
// patch window that lie there when a patch was loaded, and zeros for the
// rest, so that nothing an earlier load or read left in the buffer reaches
// the drive.
void WriteTrailer() {
  unsigned char* trailer = gImage.pText + gDrive.gFwSize;
  for (long i = 0; i < kTrailer; ++i) {
    const long offset = gDrive.gFwSize + i;
    const bool patch = gImage.gPatchLoaded != 0 && offset >= static_cast<long>(kPatchWindowStart) &&
                       offset < static_cast<long>(kPatchWindowEnd);
    if (!patch) trailer[i] = 0;
  }
  if (const char* tag = BlockTag(); tag != nullptr) std::memcpy(trailer, tag, kTagLength);
}

// Full blocks can reach past the image and its trailer (up to 7FF0h bytes
// for an image that is not a multiple of 32 KiB). What lies there in the
// buffer is left over from earlier loads and reads (on DOS the old ROM read
// back), so it goes out as erased flash instead.
void EraseBehindTrailer() {
  const unsigned long from = static_cast<unsigned long>(gDrive.gFwSize + kTrailer);
  const unsigned long to = TransferEnd(static_cast<unsigned long>(gDrive.gFwSize));
  if (to > from) std::memset(gImage.pText + from, 0xFF, to - from);
}

int ReportTransferFailure() {
  char line[48];
  if (Good(RequestSense(gRun.gDevId, gCmd.gSns, TimeoutFor(Step::kTransferSense)))) {
    const SenseView sense = ReadSense(gCmd.gSns);
    std::snprintf(line, sizeof line, "\nSense Code : %02x-%02x-%02x", sense.key, sense.asc,
                  sense.ascq);
  } else {
    std::snprintf(line, sizeof line, "\nRequest Sense Command Failed.");
  }
  PrintText(line);
  return -1;
}

void PrintRemaining(long seconds) {
  char line[40];
  std::snprintf(line, sizeof line, "\rRemaining time is %02ldsec", seconds);
  PrintText(line);
}

long ElapsedSeconds() {
  return static_cast<long>((ReportTime() - gRun.startTime) / 1000);
}

// A posted re-flash that the system reports ended with an error, or that
// had to be ended unfinished: no success, and the run ends.
constexpr CmdStatus kReflashFailed = StatusOf(CmdResult::kCheckCondition, true);
constexpr CmdStatus kReflashUnfinished = StatusOf(CmdResult::kTimeout, true);

// One completion poll of the posted re-flash: true once it has ended. A
// re-flash that the drive ended with an error is not a success.
bool ReflashEnded(CmdStatus& result) {
  const PostedState state = ChkCmdEnd();
  if (state == PostedState::kRunning) return false;
  if (state == PostedState::kFailed && Good(result)) result = kReflashFailed;
  return true;
}

void PrintStillReflashing() {
  const char* text = gRun.gCodePage == 932 ? JapaneseNamedText("reflash-still-running") : nullptr;
  PrintText(text != nullptr ? text : "\nThe drive is still re-flashing. Please wait.");
}

// The update command's time-out: the model's own, or the platform's `usual`.
[[gnu::noinline]] std::uint32_t UpdateTimeout(std::uint32_t usual) {
  const std::uint32_t own = DvdromModelOf(gDrive.gModel).update_timeout;
  return own != 0 ? own : usual;
}

void PrintWaited(long seconds) {
  char line[40];
  std::snprintf(line, sizeof line, "\rElapsed time is %02ldsec", seconds);
  PrintText(line);
}

// Windows 95/98/Me: the command is posted and its completion polled once a
// second while the countdown runs.
CmdStatus FwUpdatePosted(std::uint32_t& timeout) {
  gCmd.gNoWait = 1;
  GetStartTime();
  timeout = UpdateTimeout(TimeoutFor(Step::kPostedReflash));
  CmdStatus result = ExecUpdate(timeout);
  PrintText("\n");
  bool finished = false;
  long elapsed = 0;
  do {
    if (!finished) finished = ReflashEnded(result);
    Sleep(1000);
    elapsed = ElapsedSeconds();
    PrintRemaining(kCountdownSeconds - elapsed);
  } while (elapsed < kCountdownSeconds);

  // The drive may still be re-flashing: nothing may be sent to it, and the
  // request block may not be used again, until it has ended. The countdown
  // line has reached 0, so the wait goes on with the time since the command.
  if (!finished) finished = ReflashEnded(result);
  if (!finished) {
    PrintStillReflashing();
    do {
      Sleep(1000);
      elapsed = ElapsedSeconds();
      PrintWaited(elapsed);
      finished = ReflashEnded(result);
    } while (!finished && elapsed < kReflashLimitSeconds);
  }
  if (!finished) {
    EndPostedCmd();
    result = kReflashUnfinished;
  }
  EndTime();
  return result;
}

// The NT family: the command is waited for, then the countdown runs to the
// full time from when it was sent.
CmdStatus FwUpdateWaited(std::uint32_t& left) {
  const std::uint32_t timeout = UpdateTimeout(TimeoutFor(Step::kNtReflash));
  left = timeout;
  GetStartTime();
  const CmdStatus result = ExecUpdate(timeout);
  if (Failed(result)) {
    EndTime();
    return result;
  }
  const long total = static_cast<long>(timeout / 1000);
  long elapsed = ElapsedSeconds();
  PrintText("\n");
  do {
    Sleep(1000);
    elapsed = ElapsedSeconds();
    PrintRemaining(total - elapsed);
  } while (elapsed < total);
  EndTime();
  return kCmdGood;
}

}  // namespace

const char* BlockTag() {
  return gHooks->TrailerTag(gDrive.gPatch == 1);
}

unsigned long TransferEnd(unsigned long size) {
  constexpr auto block = static_cast<unsigned long>(kBlock);
  const unsigned long last = size - static_cast<unsigned long>(kFinalBlock);
  // The first block always goes; further ones while they start before `last`.
  unsigned long blocks_end = block;
  while (blocks_end < last) blocks_end += block;
  const unsigned long final_end = last + kFinalLength;
  return blocks_end > final_end ? blocks_end : final_end;
}

int FwXfer() {
  if (Failed(EntExtMode())) return ReportTransferFailure();
  WriteTrailer();
  EraseBehindTrailer();
  // Full blocks from 0, the first always and further ones while they start
  // before `last`; then the final one at `last`.
  const long last = gDrive.gFwSize - kFinalBlock;
  long offset = 0;
  unsigned short length = kBlock;
  for (;;) {
    if (Failed(HexXfer(static_cast<unsigned long>(offset), length, gImage.pText + offset,
                       TimeoutFor(Step::kUpdateBlock)))) {
      return ReportTransferFailure();
    }
    if (length == kFinalLength) return 0;
    offset += kBlock;
    if (offset >= last) {
      offset = last;
      length = kFinalLength;
    }
  }
}

CmdStatus FwUpdate(std::uint32_t& timeout) {
  switch (gHooks->ReflashWaiting()) {
    case EditionHooks::ReflashWait::kCountWhilePosted:
      return FwUpdatePosted(timeout);
    case EditionHooks::ReflashWait::kCommandThenCount:
      return FwUpdateWaited(timeout);
    case EditionHooks::ReflashWait::kOneCommand:
      break;
  }
  // One command with a time-out long enough for the whole re-flash; the
  // commands after it get a short one.
  timeout = TimeoutFor(Step::kAfterDosReflash);
  return ExecUpdate(TimeoutFor(Step::kDosReflash));
}

int RomVerify(long count) {
  // An image in the work buffer fills its first 128 KiB; the ROM is read
  // back behind it.
  unsigned char* back = gHooks->ImageInWorkBuffer() ? gImage.pBuff + 0x20000 : gImage.pBuff;
  for (long offset = 0; offset < count; offset += kBlock) {
    if (Failed(RomXfer(static_cast<unsigned long>(offset), kBlock, back + offset))) return -4;
  }
  // Bytes 400h to 44Fh hold what the drive writes itself; they are not compared.
  if (std::memcmp(back, gImage.pText, 0x400) != 0) return -1;
  if (std::memcmp(back + 0x450, gImage.pText + 0x450, kBlock - 0x450) != 0) return -2;
  for (long offset = kBlock; offset < count; offset += kBlock) {
    if (std::memcmp(back + offset, gImage.pText + offset, kBlock) != 0) return -3;
  }
  return 0;
}

}  // namespace kelvaro
