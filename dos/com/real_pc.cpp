/*
 * RealPc serves the PcHardware interface on the real machine: ports go straight to the port
 * instructions, files, memory and output to DOS calls, and interrupt entry and big real mode to
 * assembly routines. For the timer, GetVector saves the vector 8 that is there and returns a
 * forwarder to it. SetVector either points vector 8 at the program's own entry, which calls
 * `kelvaro_tick_handler`, or, given the forwarder, puts the saved vector back, so a GetVector must
 * come first. The far block is used through flat offsets from the program's segment, which reach
 * past 64 KB only in big real mode. At most two text files at a time get a read buffer for line
 * reading; binary files are read unbuffered.
 */
#include "dos/com/real_pc.h"

#include <cstring>

#include "dos/com/dos_services.h"

// The assembly side: interrupt entries and big real mode.
extern "C" {
void kelvaro_int8_entry();
void kelvaro_int23_entry();
void kelvaro_int24_entry();
void kelvaro_call_saved_int8();
void kelvaro_enter_big_real_mode();
int kelvaro_probe_far_bytes(std::uint32_t offset);
extern void (*kelvaro_tick_handler)();
extern std::uint32_t kelvaro_saved_int8;
extern std::uint32_t kelvaro_saved_int23;
extern std::uint8_t kelvaro_timer_hooked;
}

namespace kelvaro::dos::com {
namespace {

constexpr int kTimerVector = 8;
constexpr int kBreakVector = 0x23;
constexpr int kCriticalErrorVector = 0x24;
constexpr long kLargestRead = 0x8000;  // what one DOS read is given at most
constexpr char kCtrlZ = 0x1A;          // the end of a text file

std::uint32_t Pack(FarVector v) {
  // The offset is in the low word and the segment in the high: 1234:5678 packs to 0x12345678.
  return static_cast<std::uint32_t>(v.segment) << 16 | v.offset;
}
FarVector Unpack(std::uint32_t v) {
  return FarVector{static_cast<std::uint16_t>(v & 0xFFFF), static_cast<std::uint16_t>(v >> 16)};
}
// A handler of the program's own, as a far vector.
FarVector Own(void (*entry)()) {
  // The entry's near address serves as its offset, which holds because the code lies in the
  // program's segment.
  return FarVector{static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(entry)),
                   ProgramSegment()};
}

void Print(const char* text) {
  DosWrite(1, text, static_cast<std::uint16_t>(std::strlen(text)));
}

}  // namespace

std::uint8_t RealPc::In8(std::uint16_t port) {
  return PortIn8(port);
}
std::uint16_t RealPc::In16(std::uint16_t port) {
  return PortIn16(port);
}
void RealPc::Out8(std::uint16_t port, std::uint8_t value) {
  PortOut8(port, value);
}
void RealPc::Out16(std::uint16_t port, std::uint16_t value) {
  PortOut16(port, value);
}

InterruptHandler RealPc::GetVector(int number) {
  if (number != kTimerVector) return nullptr;
  const FarVector now = DosGetVector(kTimerVector);
  const FarVector own = Own(kelvaro_int8_entry);
  // When vector 8 is already the program's own entry, the current handler is returned and the
  // saved vector is left alone; overwriting it with the own entry would make the forwarder call
  // itself.
  if (now.segment == own.segment && now.offset == own.offset) return kelvaro_tick_handler;
  kelvaro_saved_int8 = Pack(now);
  return kelvaro_call_saved_int8;
}

void RealPc::SetVector(int number, InterruptHandler handler) {
  if (number != kTimerVector) return;
  if (handler == kelvaro_call_saved_int8) {
    DosSetVector(kTimerVector, Unpack(kelvaro_saved_int8));
    kelvaro_timer_hooked = 0;
    return;
  }
  // The entry is in place before it is made to point anywhere: set the
  // handler first, then the vector.
  kelvaro_tick_handler = handler;
  kelvaro_timer_hooked = 1;
  DosSetVector(kTimerVector, Own(kelvaro_int8_entry));
}

void RealPc::Idle() {
  Halt();
}

void* RealPc::FarAlloc(std::uint32_t bytes) {
  // 0xFFFF0 bytes is 0xFFFF paragraphs, the most a 16-bit count can ask for. Rounding up: 100001
  // bytes asks for 6251 paragraphs.
  if (bytes == 0 || bytes > 0xFFFF0) return nullptr;
  const std::uint16_t segment = DosAllocate(static_cast<std::uint16_t>((bytes + 15) >> 4));
  if (segment == 0) return nullptr;
  kelvaro_enter_big_real_mode();
  // The block's offset from the program's segment: segment 0x3000 with program segment 0x1000
  // gives 0x20000.
  const std::uint32_t offset = static_cast<std::uint32_t>(segment - ProgramSegment()) << 4;
  // The bytes at the block's far end are touched before use; a nonzero result means they could not
  // be reached.
  if (kelvaro_probe_far_bytes(offset + bytes - 2) != 0) {
    Print("\r\nThe memory above 64 KB cannot be reached: big real mode did not start.");
    DosFree(segment);
    return nullptr;
  }
  // FarFree frees by this remembered segment, not by the pointer it is given.
  block_segment_ = segment;
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(offset));
}

void RealPc::FarFree(void* block) {
  if (block == nullptr || block_segment_ == 0) return;
  DosFree(block_segment_);
  block_segment_ = 0;
}

void RealPc::WriteStdout(const char* bytes, std::size_t length) {
  // Each LF ends a piece written as is, followed by CR LF: "ab\ncd" goes out as "ab", "\r\n",
  // "cd".
  std::size_t start = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (bytes[i] != '\n') continue;
    DosWrite(1, bytes + start, static_cast<std::uint16_t>(i - start));
    DosWrite(1, "\r\n", 2);
    start = i + 1;
  }
  if (start < length) DosWrite(1, bytes + start, static_cast<std::uint16_t>(length - start));
}

int RealPc::FileOpen(const char* name, bool text) {
  const int handle = DosOpenRead(name);
  // A failed open or a binary file returns at once. A text file needs a free slot among the two;
  // without one the handle is closed and -1 returned.
  if (handle < 0 || !text) return handle;
  for (TextFile& file : text_files_) {
    if (file.handle >= 0) continue;
    file.handle = handle;
    file.error = file.ended = false;
    file.next = file.filled = 0;
    return handle;
  }
  DosClose(handle);
  return -1;
}

long RealPc::FileLength(int handle) {
  // The current position is saved, the end sought for the length, and the position restored; a
  // failed restore fails the whole call.
  const long here = DosSeek(handle, 0, 1);
  if (here < 0) return -1;
  const long length = DosSeek(handle, 0, 2);
  if (DosSeek(handle, here, 0) < 0) return -1;
  return length;
}

int RealPc::FileSeek(int handle, long offset) {
  // Success only when DOS reports exactly the position asked for.
  return DosSeek(handle, offset, 0) == offset ? 0 : -1;
}

long RealPc::FileRead(int handle, void* buffer, long bytes) {
  auto offset = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(buffer));
  long total = 0;
  while (total < bytes) {
    // Pieces of at most 0x8000 bytes fit DOS's 16-bit count; a short piece means end of file and
    // stops the loop.
    const long piece = bytes - total < kLargestRead ? bytes - total : kLargestRead;
    const long got = DosRead(handle, offset, static_cast<std::uint16_t>(piece));
    // A disk cache may have moved memory through protected mode meanwhile,
    // which leaves the segment limits at 64 KB again.
    kelvaro_enter_big_real_mode();
    if (got < 0) return -1;
    total += got;
    offset += static_cast<std::uint32_t>(got);
    if (got < piece) break;
  }
  return total;
}

RealPc::TextFile* RealPc::TextOf(int handle) {
  for (TextFile& file : text_files_) {
    // The handle check keeps a free slot, whose handle is -1, from ever matching.
    if (file.handle == handle && handle >= 0) return &file;
  }
  return nullptr;
}

bool RealPc::NextTextChar(TextFile& file, char& c) {
  for (;;) {
    if (file.ended) return false;
    if (file.next == file.filled) {
      const auto at = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(file.bytes));
      const long got = DosRead(file.handle, at, sizeof file.bytes);
      // A read of 0 bytes is the end of the file; a failed read also sets the error flag.
      if (got <= 0) {
        file.error = got < 0;
        file.ended = true;
        return false;
      }
      file.next = 0;
      file.filled = static_cast<std::uint16_t>(got);
    }
    c = file.bytes[file.next++];
    if (c == kCtrlZ) {
      file.ended = true;
      return false;
    }
    // Every CR is dropped, not only one before LF.
    if (c != '\r') return true;  // text mode drops the CR of CR LF
  }
}

bool RealPc::FileGets(int handle, char* line, int capacity) {
  TextFile* file = TextOf(handle);
  if (file == nullptr || capacity < 1) return false;
  int n = 0;
  char c = 0;
  // At most capacity - 1 characters leave room for the terminator; an LF is kept in the line.
  // False means nothing was read.
  while (n < capacity - 1 && NextTextChar(*file, c)) {
    line[n++] = c;
    if (c == '\n') break;
  }
  line[n] = '\0';
  return n > 0;
}

bool RealPc::FileError(int handle) {
  const TextFile* file = TextOf(handle);
  return file != nullptr && file->error;
}

void RealPc::FileClose(int handle) {
  // Freeing the slot lets FileOpen reuse it for another text file.
  if (TextFile* file = TextOf(handle)) file->handle = -1;
  DosClose(handle);
}

int RealPc::FileCreate(const char* name) {
  return DosCreate(name);
}

long RealPc::FileWrite(int handle, const void* bytes, long length) {
  // Only the program's own small buffers are written: one DOS call each.
  if (length < 0 || length > 0xFFFF) return -1;
  return DosWrite(handle, static_cast<const char*>(bytes), static_cast<std::uint16_t>(length));
}

void RealPc::InstallBreakHandlers() {
  // The old vectors are saved before the new ones go in; the Ctrl-Break one is also given to the
  // assembly side.
  saved_int23_ = Pack(DosGetVector(kBreakVector));
  saved_int24_ = Pack(DosGetVector(kCriticalErrorVector));
  kelvaro_saved_int23 = saved_int23_;
  DosSetVector(kBreakVector, Own(kelvaro_int23_entry));
  DosSetVector(kCriticalErrorVector, Own(kelvaro_int24_entry));
  break_handlers_ = true;
}

void RealPc::RestoreBreakHandlers() {
  // Without a prior install the saved vectors are 0 and are never written back.
  if (!break_handlers_) return;
  DosSetVector(kBreakVector, Unpack(saved_int23_));
  DosSetVector(kCriticalErrorVector, Unpack(saved_int24_));
  break_handlers_ = false;
}

}  // namespace kelvaro::dos::com
