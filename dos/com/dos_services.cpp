/*
 * Wraps DOS int 21h functions and a few processor instructions in GCC inline assembly, one small
 * function each. Arguments go in the registers the DOS function expects, and the carry flag, read
 * through "=@ccc", tells failure. Where a call needs another DS or ES, the register is pushed,
 * loaded for the call alone and popped after. The functions share no state and need no order of
 * calls.
 */
#include "dos/com/dos_services.h"

namespace kelvaro::dos::com {
namespace {

constexpr std::uint16_t kStdIntFunctions = 0x21;

}  // namespace

std::uint16_t ProgramSegment() {
  std::uint16_t cs;
  // In a .COM program CS is the segment the program was loaded into, and DS is the same.
  asm volatile("movw %%cs, %0" : "=r"(cs));
  return cs;
}

bool InVirtual8086Mode() {
  std::uint16_t msw;
  // SMSW is allowed at every privilege level; PE set means protected mode.
  asm volatile("smsw %0" : "=r"(msw));
  return (msw & 1) != 0;
}

std::uint8_t PortIn8(std::uint16_t port) {
  std::uint8_t value;
  asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
  return value;
}
std::uint16_t PortIn16(std::uint16_t port) {
  std::uint16_t value;
  asm volatile("inw %1, %0" : "=a"(value) : "Nd"(port));
  return value;
}
void PortOut8(std::uint16_t port, std::uint8_t value) {
  asm volatile("outb %0, %1" : : "a"(value), "Nd"(port));
}
void PortOut16(std::uint16_t port, std::uint16_t value) {
  asm volatile("outw %0, %1" : : "a"(value), "Nd"(port));
}
void Halt() {
  asm volatile("sti\n\thlt" ::: "memory");
}

// Function 35h returns the vector in ES:BX. ES is copied out before it is popped, so the
// compiler's ES survives the call.
FarVector DosGetVector(int number) {
  FarVector v;
  std::uint16_t es;
  asm volatile(
      "pushw %%es\n\t"
      "int $0x21\n\t"
      "movw %%es, %1\n\t"
      "popw %%es"
      : "=b"(v.offset), "=r"(es)
      : "a"(static_cast<std::uint16_t>(0x3500 | (number & 0xFF)))
      : "memory");
  v.segment = es;
  return v;
}

// Function 25h takes the new vector in DS:DX. DS is replaced only for the call, so nothing else
// loses its data segment.
void DosSetVector(int number, FarVector vector) {
  asm volatile(
      "pushw %%ds\n\t"
      "movw %w2, %%ds\n\t"
      "int $0x21\n\t"
      "popw %%ds"
      :
      : "a"(static_cast<std::uint16_t>(0x2500 | (number & 0xFF))), "d"(vector.offset),
        "r"(vector.segment)
      : "memory");
}

std::uint16_t DosAllocate(std::uint16_t paragraphs) {
  std::uint16_t ax;
  bool failed;
  // BX is marked as changed because on failure DOS returns the largest free block's size there; AX
  // then holds an error code, which is why 0 is returned instead.
  asm volatile("int $0x21"
               : "=a"(ax), "=@ccc"(failed), "+b"(paragraphs)
               : "a"(static_cast<std::uint16_t>(0x4800))
               : "memory");
  return failed ? 0 : ax;
}

void DosFree(std::uint16_t segment) {
  std::uint16_t ax = 0x4900;
  // Function 49h frees the block whose segment is in ES.
  asm volatile(
      "pushw %%es\n\t"
      "movw %w1, %%es\n\t"
      "int $0x21\n\t"
      "popw %%es"
      : "+a"(ax)
      : "r"(segment)
      : "memory", "cc");
}

int DosOpenRead(const char* name) {
  std::uint16_t ax = 0x3D00;
  bool failed;
  // AL 0 opens for reading only. DS:DX must be the zero-terminated name, so `name` must lie in the
  // program's segment.
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed) : "d"(name) : "memory");
  return failed ? -1 : ax;
}

std::size_t CommandTail(char (&tail)[128]) {
  // The PSP, at the start of the program's segment, holds the tail's length
  // at 80h and its characters from 81h.
  std::uint8_t length;
  // This reads DS:80h, which is the PSP only because DS is the program's segment. The cap of 127
  // keeps `tail[length]` inside the 128-byte array.
  asm volatile("movb (%%bx), %0" : "=q"(length) : "b"(static_cast<std::uint16_t>(0x80)) : "memory");
  if (length > 127) length = 127;
  for (std::uint16_t i = 0; i < length; ++i) {
    char c;
    asm volatile("movb (%%bx), %0"
                 : "=q"(c)
                 : "b"(static_cast<std::uint16_t>(0x81 + i))
                 : "memory");
    tail[i] = c;
  }
  tail[length] = '\0';
  return length;
}

int DosCreate(const char* name) {
  std::uint16_t ax = 0x3C00;
  bool failed;
  // CX 0 gives the new file no attributes.
  asm volatile("int $0x21"
               : "+a"(ax), "=@ccc"(failed)
               : "c"(static_cast<std::uint16_t>(0)), "d"(name)
               : "memory");
  return failed ? -1 : ax;
}

void DosClose(int handle) {
  std::uint16_t ax = 0x3E00;
  asm volatile("int $0x21" : "+a"(ax) : "b"(static_cast<std::uint16_t>(handle)) : "memory", "cc");
}

long DosSeek(int handle, long offset, int whence) {
  std::uint16_t ax = static_cast<std::uint16_t>(0x4200 | (whence & 3));
  // The offset is split into CX (high) and DX (low): 0x12345 gives CX 0x0001 and DX 0x2345.
  std::uint16_t high = static_cast<std::uint16_t>(static_cast<unsigned long>(offset) >> 16);
  std::uint16_t low = static_cast<std::uint16_t>(offset & 0xFFFF);
  bool failed;
  asm volatile("int $0x21"
               : "+a"(ax), "+d"(low), "+c"(high), "=@ccc"(failed)
               : "b"(static_cast<std::uint16_t>(handle))
               : "memory");
  // The new position comes back in DX:AX.
  if (failed) return -1;
  // After the call, `low` holds DX, the new position's high word, and AX its low word.
  return static_cast<long>(static_cast<unsigned long>(low) << 16 | ax);
}

long DosRead(int handle, std::uint32_t offset, std::uint16_t bytes) {
  // The byte's segment and offset within it, from its place in memory.
  const std::uint32_t linear = (static_cast<std::uint32_t>(ProgramSegment()) << 4) + offset;
  const std::uint16_t segment = static_cast<std::uint16_t>(linear >> 4);
  const std::uint16_t within = static_cast<std::uint16_t>(linear & 0xF);
  std::uint16_t ax = 0x3F00;
  bool failed;
  asm volatile(
      "pushw %%ds\n\t"
      "movw %w3, %%ds\n\t"
      "int $0x21\n\t"
      "popw %%ds"
      : "+a"(ax), "=@ccc"(failed)
      : "b"(static_cast<std::uint16_t>(handle)), "r"(segment), "c"(bytes), "d"(within)
      : "memory");
  return failed ? -1 : ax;
}

long DosWrite(int handle, const char* bytes, std::uint16_t length) {
  // DS:DX is the buffer, so `bytes` must lie in the program's segment.
  std::uint16_t ax = 0x4000;
  bool failed;
  asm volatile("int $0x21"
               : "+a"(ax), "=@ccc"(failed)
               : "b"(static_cast<std::uint16_t>(handle)), "c"(length), "d"(bytes)
               : "memory");
  return failed ? -1 : ax;
}

}  // namespace kelvaro::dos::com
