/*
 * Builds each drive command as a zeroed TagCmdIrp and passes it to ExecCmdApi, returning the
 * status unchanged. NewRequest sets the device, CDB length and time-out, SetData sets the
 * transfer, and BufferRequest lays out the READ BUFFER and WRITE BUFFER CDBs. The named steps fix
 * the mode, the buffer id and usually their step's time-out, and they act on gRun.gDevId. The
 * edition hooks decide three things: whether REQUEST SENSE is sent, the inquiry time-out and the
 * re-flash time-out.
 */
#include "core/command/command_set.h"

#include <cstring>

#include "core/access/command_transport.h"
#include "core/buffers.h"
#include "core/command/request.h"
#include "core/command/step_timeouts.h"
#include "core/command/vendor_buffers.h"
#include "core/drive/drive_data.h"
#include "core/edition/edition_hooks.h"
#include "core/run/run_state.h"

namespace kelvaro {

namespace {

constexpr std::uint8_t kOpTestUnitReady = 0x00;
constexpr std::uint8_t kOpRequestSense = 0x03;
constexpr std::uint8_t kOpInquiry = 0x12;
constexpr std::uint8_t kOpStartStopUnit = 0x1B;
constexpr std::uint8_t kOpWriteBuffer = 0x3B;
constexpr std::uint8_t kOpReadBuffer = 0x3C;
constexpr std::uint8_t kOpReportKey = 0xA4;

constexpr std::uint32_t kInquiryLength = 0x60;
constexpr int kDriveInfoLength = 0x30;

// A request cleared to zero, for `dev`, with a CDB of `cdb_len` bytes and
// the time-out `timeout` its step states.
TagCmdIrp NewRequest(int dev, int cdb_len, std::uint32_t timeout) {
  // The memset zeroes every CDB byte and the transfer fields, so a command that never calls
  // SetData leaves them zero.
  TagCmdIrp irp;
  std::memset(&irp, 0, sizeof irp);
  irp.DevId = dev;
  irp.CdbLen = cdb_len;
  irp.TimeOut = timeout;
  return irp;
}

void SetData(TagCmdIrp& irp, int dir, std::uint32_t len, void* buf) {
  irp.XferDir = dir;
  irp.XferLen = len;
  irp.pXferBuf = buf;
}

// Offsets are 24 bits and lengths 16 bits on the wire; higher bits drop.
void PutOffset(TagCmdIrp& irp, unsigned long offset) {
  // Example: offset 0x18000 gives Cdb[3..5] = 01 80 00, and length 0x8000 at index 7 gives
  // Cdb[7..8] = 80 00. Offset 0x1000000 would wrap to 00 00 00.
  irp.Cdb[3] = static_cast<std::uint8_t>((offset >> 16) & 0xFF);
  irp.Cdb[4] = static_cast<std::uint8_t>((offset >> 8) & 0xFF);
  irp.Cdb[5] = static_cast<std::uint8_t>(offset & 0xFF);
}
void PutLength(TagCmdIrp& irp, int index, unsigned long len) {
  irp.Cdb[index] = static_cast<std::uint8_t>((len >> 8) & 0xFF);
  irp.Cdb[index + 1] = static_cast<std::uint8_t>(len & 0xFF);
}

// READ BUFFER or WRITE BUFFER: mode, buffer id, 24-bit offset and 16-bit
// length.
TagCmdIrp BufferRequest(int dev, std::uint8_t opcode, std::uint8_t mode, std::uint8_t bufid,
                        long offset, int len, int dir, std::uint8_t* buf, std::uint32_t timeout) {
  // The same len sets the CDB length, cut to 16 bits, and XferLen, which is not cut.
  TagCmdIrp irp = NewRequest(dev, 10, timeout);
  irp.Cdb[0] = opcode;
  irp.Cdb[1] = mode;
  irp.Cdb[2] = bufid;
  PutOffset(irp, static_cast<unsigned long>(offset));
  PutLength(irp, 7, static_cast<unsigned long>(len));
  SetData(irp, dir, static_cast<std::uint32_t>(len), buf);
  return irp;
}

}  // namespace

CmdStatus TestUnitReady(int dev, std::uint32_t timeout) {
  TagCmdIrp irp = NewRequest(dev, 6, timeout);
  irp.Cdb[0] = kOpTestUnitReady;
  return ExecCmdApi(&irp);
}

CmdStatus RequestSense(int dev, std::uint8_t* buf, std::uint32_t timeout) {
  // Where the transports already keep the sense of a failed command, nothing
  // is sent.
  if (!gHooks->SenseNeedsRequest()) return kCmdGood;
  TagCmdIrp irp = NewRequest(dev, 6, timeout);
  irp.Cdb[0] = kOpRequestSense;
  // The CDB allocation length and the transfer length are both 18, so buf must hold 18 bytes.
  irp.Cdb[4] = kSenseLength;
  SetData(irp, kXferIn, kSenseLength, buf);
  return ExecCmdApi(&irp);
}

// The time-out of an inquiry is the edition's, from what the caller asks.
CmdStatus InqCmd(int dev, std::uint8_t* buf, std::uint32_t timeout) {
  TagCmdIrp irp = NewRequest(dev, 6, gHooks->InquiryTimeout(timeout));
  irp.Cdb[0] = kOpInquiry;
  irp.Cdb[4] = kInquiryLength;
  SetData(irp, kXferIn, kInquiryLength, buf);
  return ExecCmdApi(&irp);
}

CmdStatus StartStopUnit(int dev, int immed, int power, int loej, int start, std::uint32_t timeout) {
  TagCmdIrp irp = NewRequest(dev, 6, timeout);
  irp.Cdb[0] = kOpStartStopUnit;
  irp.Cdb[1] = static_cast<std::uint8_t>(immed);
  // Byte 4 packs the power condition into bits 4-7, LoEj into bit 1 and Start into bit 0. For
  // example, loej 1 with start 0 gives 0x02. A value wider than its field spills into the
  // neighbouring bits.
  irp.Cdb[4] = static_cast<std::uint8_t>(power * 16 + loej * 2 + start);
  return ExecCmdApi(&irp);
}

CmdStatus ReadBuffer(int dev, std::uint8_t mode, std::uint8_t bufid, long offset, int len,
                     std::uint8_t* buf, std::uint32_t timeout) {
  TagCmdIrp irp =
      BufferRequest(dev, kOpReadBuffer, mode, bufid, offset, len, kXferIn, buf, timeout);
  return ExecCmdApi(&irp);
}

CmdStatus RdSigDos(int dev, std::uint8_t* buf, std::uint32_t timeout) {
  // Reads the fixed 0x30-byte block from offset 0, so buf must hold 48 bytes.
  return ReadBuffer(dev, kBufModeDriveInfo, kBufIdDriveInfo, 0, kDriveInfoLength, buf, timeout);
}

CmdStatus WriteBuffer(int dev, std::uint8_t mode, std::uint8_t bufid, long offset, int len,
                      std::uint8_t* buf, std::uint32_t timeout) {
  // The re-flash of a drive on IEEE 1394 behind the pass-through gets the
  // transport's default time-out.
  if (mode == kBufModeReflash && gHooks->ReflashOnDefaultTimeout()) timeout = 0;
  // A zero length selects kXferNone, as in EntExtMode and ExecUpdate, which pass gImage.pBuff with
  // a length of zero.
  TagCmdIrp irp = BufferRequest(dev, kOpWriteBuffer, mode, bufid, offset, len,
                                len == 0 ? kXferNone : kXferOut, buf, timeout);
  return ExecCmdApi(&irp);
}

CmdStatus ReportKey(int dev, std::uint8_t keyclass, std::uint8_t keyformat, std::uint8_t agid,
                    int len, std::uint8_t* buf, std::uint32_t timeout) {
  TagCmdIrp irp = NewRequest(dev, 12, timeout);
  irp.Cdb[0] = kOpReportKey;
  irp.Cdb[7] = keyclass;
  PutLength(irp, 8, static_cast<unsigned long>(len));
  // Byte 10 holds the AGID in its top two bits above the key format. GetDrvRgn's AGID 0 and format
  // 8 give 0x08.
  irp.Cdb[10] = static_cast<std::uint8_t>((agid << 6) | keyformat);
  SetData(irp, kXferIn, static_cast<std::uint32_t>(len), buf);
  return ExecCmdApi(&irp);
}

CmdStatus EntExtMode() {
  // EntExtMode and ExecUpdate differ only in their buffer id and in where the time-out comes from:
  // this step uses Step::kEnterUpdateMode, and ExecUpdate takes its time-out from the caller.
  return WriteBuffer(gRun.gDevId, kBufModeRom, kBufIdEnterUpdate, 0, 0, gImage.pBuff,
                     TimeoutFor(Step::kEnterUpdateMode));
}

CmdStatus ExecUpdate(std::uint32_t timeout) {
  return WriteBuffer(gRun.gDevId, kBufModeRom, kBufIdReflash, 0, 0, gImage.pBuff, timeout);
}

CmdStatus HexXfer(unsigned long addr, unsigned short len, std::uint8_t* buf,
                  std::uint32_t timeout) {
  // addr reaches the CDB as a 24-bit offset, so an address of 0x1000000 or more wraps.
  return WriteBuffer(gRun.gDevId, kBufModeRom, kBufIdBlock, static_cast<long>(addr), len, buf,
                     timeout);
}

CmdStatus RomXfer(unsigned long addr, unsigned short len, std::uint8_t* buf) {
  return ReadBuffer(gRun.gDevId, kBufModeRom, kBufIdRomImage, static_cast<long>(addr), len, buf,
                    TimeoutFor(Step::kReadRom));
}

CmdStatus DownloadKernel(unsigned long addr, unsigned short len, std::uint8_t* buf) {
  // Kernel and normal pieces differ only in their buffer id; both use the kPiece time-out.
  return WriteBuffer(gRun.gDevId, kBufModePiece, kBufIdKernelPart, static_cast<long>(addr), len,
                     buf, TimeoutFor(Step::kPiece));
}

CmdStatus DownloadNormal(unsigned long addr, unsigned short len, std::uint8_t* buf) {
  return WriteBuffer(gRun.gDevId, kBufModePiece, kBufIdNormalPart, static_cast<long>(addr), len,
                     buf, TimeoutFor(Step::kPiece));
}

CmdStatus DiscStop() {
  return StartStopUnit(gRun.gDevId, 0, 0, 0, 0, TimeoutFor(Step::kDiscStop));
}

CmdStatus GetDrvRgn(std::uint32_t timeout) {
  // Asks for 8 bytes, so gDrive.gRgn must hold at least 8.
  return ReportKey(gRun.gDevId, 0, 8, 0, 8, gDrive.gRgn, timeout);
}

}  // namespace kelvaro
