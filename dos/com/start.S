// The first instructions of KELVARO.COM. DOS loads the file at offset 100h of
// one segment with CS = DS = ES = SS, the stack at the segment's top, and
// all free memory given to the program.
//
// The program is 386 code running in real mode, so the processor is checked
// first, in instructions every x86 has. Then the program's memory block is
// cut down to its one segment, so that the image buffer can be had from
// DOS, the uninitialised data is zeroed and the program's main is called;
// its result is the exit code.
        .code16
        .section .text.start, "ax"
        .globl _start
_start:
        cld
        // An 8086 or 80186 keeps FLAGS bits 12-15 set; a 286 in real mode
        // keeps them clear; a 386 lets bit 14 (NT) change.
        pushf
        pop     %ax
        and     $0x0FFF, %ax
        push    %ax
        popf
        pushf
        pop     %ax
        and     $0xF000, %ax
        cmp     $0xF000, %ax
        je      .Lnot_386
        mov     $0x4000, %ax
        push    %ax
        popf
        pushf
        pop     %ax
        test    $0x4000, %ax
        jz      .Lnot_386

        // Keep 64 KB: the rest goes back to DOS for the image buffer.
        mov     $0x4A00, %ax
        mov     $0x1000, %bx
        int     $0x21
        jc      .Lno_memory

        // The stack at the top of the program's segment, with ESP's high
        // half clear: the compiled code addresses the stack through ESP.
        mov     $0xFFFE, %sp
        movzwl  %sp, %esp

        // Zero the uninitialised data.
        mov     $__bss_start, %di
        mov     $__bss_end, %cx
        sub     %di, %cx
        xor     %al, %al
        rep stosb

        calll   KelvaroComMain
        mov     $0x4C, %ah
        int     $0x21

.Lnot_386:
        mov     $.Lneeds_386, %dx
        jmp     .Lrefuse
.Lno_memory:
        mov     $.Lneeds_64k, %dx
.Lrefuse:
        mov     $0x09, %ah
        int     $0x21
        mov     $0x4C01, %ax
        int     $0x21

        .section .rodata
.Lneeds_386:
        .ascii  "\r\nKELVARO.COM needs a 386 or later processor.\r\n$"
.Lneeds_64k:
        .ascii  "\r\nKELVARO.COM needs 64 KB of free memory to start.\r\n$"

        .section .note.GNU-stack, "", @progbits
