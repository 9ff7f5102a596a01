/* KELVARO.COM: one 64 KB segment, loaded by DOS at offset 100h. Code, then
   read-only data, then data; the zeroed data follows in memory but not in
   the file, and the stack lies at the segment's top. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
  . = 0x100;
  .text : { KEEP(*(.text.start)) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) *(.data.rel.ro .data.rel.ro.*) }
  .data : { *(.data .data.*) }
  /* Constructors of static objects would never run: there is no C run-time
     start-up to call them. */
  .init_array : { *(.init_array .init_array.*) *(.ctors .ctors.*) *(.preinit_array) }
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*) *(COMMON)
    __bss_end = .;
  }
  __image_end = .;
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.fini_array*) *(.dtors*) }
}

ASSERT(SIZEOF(.init_array) == 0, "KELVARO.COM has a static constructor, which nothing would call")
ASSERT(__image_end <= 0xF000, "KELVARO.COM leaves less than 4 KB of its segment for the stack")
