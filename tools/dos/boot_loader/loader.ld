/* The loader runs where the BIOS loads a boot sector: 0000:7C00. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)
SECTIONS
{
  . = 0x7C00;
  .text : { *(.text) }
  /DISCARD/ : { *(.note*) *(.comment) }
}
