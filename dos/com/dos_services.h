// The DOS and processor services KELVARO.COM calls: DOS's int 21h functions,
// the port instructions and the processor mode. Each is a few instructions;
// the program's own segment is the data segment of every pointer here,
// except the far-buffer reads, which take the offset of a byte anywhere in
// conventional memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kelvaro::dos::com {

std::uint16_t ProgramSegment();
// Whether the processor runs in virtual 8086 mode (protected mode under
// EMM386 or Windows), where big real mode cannot be entered.
bool InVirtual8086Mode();

std::uint8_t PortIn8(std::uint16_t port);
std::uint16_t PortIn16(std::uint16_t port);
void PortOut8(std::uint16_t port, std::uint8_t value);
void PortOut16(std::uint16_t port, std::uint16_t value);
// Waits for the next interrupt.
void Halt();

// A far vector as the vector table holds it.
struct FarVector {
  std::uint16_t offset = 0;
  std::uint16_t segment = 0;
};
FarVector DosGetVector(int number);
void DosSetVector(int number, FarVector vector);

// Memory blocks of `paragraphs` x 16 bytes: the segment, or 0.
std::uint16_t DosAllocate(std::uint16_t paragraphs);
void DosFree(std::uint16_t segment);

// The command line DOS gave the program (the text after its name, at most
// 127 characters), zero-terminated. Returns its length.
std::size_t CommandTail(char (&tail)[128]);

// Handles: -1 on failure.
int DosOpenRead(const char* name);
// A new file of no attributes, or the one there emptied, open for writing.
int DosCreate(const char* name);
void DosClose(int handle);
// The new position from the start of the file (whence 0 start, 1 current,
// 2 end), or -1.
long DosSeek(int handle, long offset, int whence);
// Bytes read, or -1. `offset` is the buffer's offset from the program's
// segment and may lie beyond its 64 KB.
long DosRead(int handle, std::uint32_t offset, std::uint16_t bytes);
// Bytes written, or -1.
long DosWrite(int handle, const char* bytes, std::uint16_t length);

}  // namespace kelvaro::dos::com
