// Big real mode: DS, ES, FS and GS given 4 GB limits, so that the compiled
// code's 32-bit offsets reach the image buffer above the program's 64 KB.
// The processor is put in protected mode only for as long as it takes to
// load the segment registers from a flat data descriptor; back in real mode
// the registers keep those limits while their bases follow real-mode rules.
// It cannot be done in virtual 8086 mode (EMM386, a Windows DOS box): the
// program checks for that first.
        .code16
        .text

        .globl kelvaro_enter_big_real_mode
kelvaro_enter_big_real_mode:
        pushfw
        cli
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        xorl    %eax, %eax
        movw    %cs, %ax
        shll    $4, %eax
        addl    $flat_gdt, %eax
        movl    %eax, %cs:flat_gdtr + 2
        lgdtl   %cs:flat_gdtr
        movl    %cr0, %eax
        orb     $1, %al
        movl    %eax, %cr0
        jmp     1f
1:      movw    $8, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ax, %fs
        movw    %ax, %gs
        movl    %cr0, %eax
        andb    $0xFE, %al
        movl    %eax, %cr0
        jmp     2f
2:      popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popfw
        retl

// Writes a byte at DS:offset and at ES:offset + 1 and reads both back (the
// last bytes of the image buffer, at start-up). Returns 0 when both came
// back, -1 when the processor refused the offset: a segment limit still at
// 64 KB raises exception 13, which a handler here catches for these two
// instructions alone.
//   int kelvaro_probe_far_bytes(uint32_t offset);
        .globl kelvaro_probe_far_bytes
kelvaro_probe_far_bytes:
        pushl   %ebx
        movl    8(%esp), %ebx
        movb    $0, %cs:probe_refused
        pushw   %ds
        xorw    %ax, %ax
        movw    %ax, %ds
        movl    0x34, %eax
        movl    %eax, %cs:saved_int0d
        cli
        movw    $probe_fault, 0x34
        movw    %cs, 0x36
        sti
        popw    %ds
.Lprobe_ds:
        addr32 movb $0xA5, (%ebx)
.Lprobe_ds_end:
.Lprobe_es:
        addr32 movb $0x5A, %es:1(%ebx)
.Lprobe_es_end:
        pushw   %ds
        xorw    %ax, %ax
        movw    %ax, %ds
        movl    %cs:saved_int0d, %eax
        cli
        movl    %eax, 0x34
        sti
        popw    %ds
        movl    $-1, %eax
        cmpb    $0, %cs:probe_refused
        jne     .Lprobe_done
        cmpb    $0xA5, (%ebx)
        jne     .Lprobe_done
        cmpb    $0x5A, %es:1(%ebx)
        jne     .Lprobe_done
        xorl    %eax, %eax
.Lprobe_done:
        popl    %ebx
        retl

probe_fault:
        pushw   %bp
        movw    %sp, %bp
        cmpw    $.Lprobe_ds, 2(%bp)
        je      .Lskip_ds
        cmpw    $.Lprobe_es, 2(%bp)
        je      .Lskip_es
        popw    %bp
        ljmpw   *%cs:saved_int0d
.Lskip_ds:
        movw    $.Lprobe_ds_end, 2(%bp)
        jmp     .Lrefused
.Lskip_es:
        movw    $.Lprobe_es_end, 2(%bp)
.Lrefused:
        movb    $1, %cs:probe_refused
        popw    %bp
        iret

        .data
        .balign 8
flat_gdt:
        .quad   0
        .quad   0x00CF92000000FFFF      // data, base 0, limit 4 GB, writable
flat_gdtr:
        .word   flat_gdtr - flat_gdt - 1
        .long   0
saved_int0d:
        .long   0
probe_refused:
        .byte   0

        .section .note.GNU-stack, "", @progbits
