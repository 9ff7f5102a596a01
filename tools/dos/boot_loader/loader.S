// A boot floppy's loader that starts KELVARO.COM without DOS, for the test
// runs on QEMU and Bochs (no DOS kernel is to be had there). It gives the
// program the few DOS services it calls:
//   - 09h and 40h: output, to the emulator's debug console (port E9h);
//   - 25h and 35h: the vector table;
//   - 30h: the DOS version (5.0);
//   - 3Dh: opening a file always fails (the floppy holds no file system), so
//     3Eh, 3Fh and 42h never have a handle to work on;
//   - 48h, 49h and 4Ah: memory blocks between the program and the top of
//     conventional memory, given and returned last first;
//   - 4Ch and int 20h: the exit, which writes "\r\n#EXIT n\r\n" to the debug
//     console and stops the emulator (QEMU's isa-debug-exit port F4h with
//     the code, Bochs's shutdown port 8900h).
// The debug console shows "#BOOT\r\n" just before the program starts.
// Floppy layout: this loader in its first LOADER_SECTORS sectors, the
// program from the next sector on (at most 120 sectors are loaded).
        .code16
        .set    LOADER_SECTORS, 4
        .set    PROGRAM_SECTORS, 120
        .set    PROGRAM_SEGMENT, 0x1000
        .set    DEBUG_PORT, 0xE9

        .section .text
        .globl  _start
_start:
        cli
        xor     %ax, %ax
        mov     %ax, %ds
        mov     %ax, %es
        mov     %ax, %ss
        mov     $0x7C00, %sp
        sti
        cld
        ljmp    $0, $.Lstart
.Lstart:
        mov     %dl, boot_drive

        // The rest of the loader after this sector, then the program.
        mov     $1, %si                 // first sector (LBA)
        mov     $LOADER_SECTORS - 1, %cx
        mov     $0x07E0, %bx            // 0000:7E00 as segment 07E0h
        call    read_sectors
        mov     $LOADER_SECTORS, %si
        mov     $PROGRAM_SECTORS, %cx
        mov     $PROGRAM_SEGMENT + 0x10, %bx   // PSP:0100h
        call    read_sectors
        jmp     start_program

// Reads CX sectors from LBA SI to BX:0000, one at a time, BX advancing by a
// sector (20h paragraphs). A 1.44 MB floppy: 18 sectors a track, 2 heads.
read_sectors:
        push    %cx
        mov     %si, %ax
        xor     %dx, %dx
        mov     $18, %di
        div     %di                     // AX = track index, DX = sector - 1
        mov     %dl, %cl
        inc     %cl                     // sector (1-based)
        xor     %dx, %dx
        mov     $2, %di
        div     %di                     // AX = cylinder, DX = head
        mov     %al, %ch
        mov     %dl, %dh
        mov     boot_drive, %dl
        mov     %bx, %es
        push    %bx
        xor     %bx, %bx
        mov     $3, %di                 // tries
.Lretry:
        mov     $0x0201, %ax
        int     $0x13
        jnc     .Lread
        xor     %ax, %ax
        int     $0x13
        dec     %di
        jnz     .Lretry
        mov     $disk_error, %si
        jmp     fatal
.Lread:
        pop     %bx
        add     $0x20, %bx
        inc     %si
        pop     %cx
        loop    read_sectors
        ret

// Prints the zero-ended text at SI on the debug console and stops.
fatal:
        lodsb
        test    %al, %al
        jz      .Lhalt
        out     %al, $DEBUG_PORT
        jmp     fatal
.Lhalt:
        mov     $0xFF, %al
        jmp     stop_emulator

boot_drive:     .byte 0
disk_error:     .asciz "\r\n#LOADER cannot read the floppy\r\n"

        .org    510
        .byte   0x55, 0xAA

// Beyond the boot sector.

start_program:
        // Conventional memory's top, in paragraphs.
        int     $0x12
        shl     $6, %ax
        mov     %ax, memory_top
        // DOS's vectors.
        xor     %ax, %ax
        mov     %ax, %es
        movw    $dos_services, %es:0x21*4
        movw    %ax, %es:0x21*4+2
        movw    $program_exit, %es:0x20*4
        movw    %ax, %es:0x20*4+2
        movw    $just_return, %es:0x23*4
        movw    %ax, %es:0x23*4+2
        movw    $critical_error, %es:0x24*4
        movw    %ax, %es:0x24*4+2
        // The PSP: int 20h at 0, the memory top at 2, an empty command tail.
        mov     $PROGRAM_SEGMENT, %ax
        mov     %ax, %es
        movw    $0x20CD, %es:0
        mov     memory_top, %ax
        mov     %ax, %es:2
        movb    $0, %es:0x80
        movb    $0x0D, %es:0x81
        mov     memory_top, %ax
        mov     %ax, program_end
        // What the program writes follows this line on the debug console.
        mov     $boot_text, %si
        call    put_text
        // The program's registers; its own start-up sets the stack.
        cli
        mov     $PROGRAM_SEGMENT, %ax
        mov     %ax, %ds
        mov     %ax, %es
        mov     %ax, %ss
        mov     $0xFFFE, %sp
        sti
        ljmp    $PROGRAM_SEGMENT, $0x100

just_return:
        iret
critical_error:
        mov     $3, %al                 // fail the call
        iret

// int 20h and function 4Ch.
program_exit:
        xor     %al, %al
exit_with_al:
        xor     %bx, %bx
        mov     %bx, %ds
        mov     %al, exit_code
        mov     $exit_text, %si
        call    put_text
        mov     exit_code, %al
        add     $'0', %al
        out     %al, $DEBUG_PORT
        mov     $line_end, %si
        call    put_text
        mov     exit_code, %al
stop_emulator:
        // QEMU: isa-debug-exit ends with status (code << 1) | 1.
        out     %al, $0xF4
        // Bochs: the shutdown port.
        mov     $0x8900, %dx
        mov     $shutdown_text, %si
1:      lodsb
        test    %al, %al
        jz      2f
        out     %al, %dx
        jmp     1b
2:      cli
        hlt
        jmp     2b

put_text:
        lodsb
        test    %al, %al
        jz      1f
        out     %al, $DEBUG_PORT
        jmp     put_text
1:      ret

// int 21h. Every register not named as a result keeps its value; CF in the
// caller's flags tells success or failure.
dos_services:
        sti
        push    %bp
        mov     %sp, %bp
        andw    $0xFFFE, 6(%bp)         // CF clear: success
        cmp     $0x40, %ah
        je      dos_write
        cmp     $0x09, %ah
        je      dos_print
        cmp     $0x25, %ah
        je      dos_set_vector
        cmp     $0x35, %ah
        je      dos_get_vector
        cmp     $0x30, %ah
        je      dos_version
        cmp     $0x3D, %ah
        je      dos_open
        cmp     $0x3E, %ah
        je      dos_no_handle
        cmp     $0x3F, %ah
        je      dos_no_handle
        cmp     $0x42, %ah
        je      dos_no_handle
        cmp     $0x48, %ah
        je      dos_allocate
        cmp     $0x49, %ah
        je      dos_free
        cmp     $0x4A, %ah
        je      dos_resize
        cmp     $0x4C, %ah
        je      exit_with_al
        // Anything else: said on the console, and the run ends with 255.
        push    %ax
        xor     %ax, %ax
        mov     %ax, %ds
        mov     $unknown_text, %si
        call    put_text
        pop     %ax
        mov     $0xFF, %al
        jmp     exit_with_al

dos_done:
        pop     %bp
        iret
dos_failed:                             // AX = the error code
        orw     $1, 6(%bp)
        pop     %bp
        iret

dos_write:                              // BX handle, CX bytes at DS:DX
        cmp     $1, %bx
        je      1f
        cmp     $2, %bx
        je      1f
        mov     $6, %ax
        jmp     dos_failed
1:      push    %si
        push    %cx
        mov     %dx, %si
        jcxz    3f
2:      lodsb
        out     %al, $DEBUG_PORT
        loop    2b
3:      pop     %cx
        pop     %si
        mov     %cx, %ax
        jmp     dos_done

dos_print:                              // text at DS:DX up to '$'
        push    %si
        mov     %dx, %si
1:      lodsb
        cmp     $'$', %al
        je      2f
        out     %al, $DEBUG_PORT
        jmp     1b
2:      pop     %si
        jmp     dos_done

dos_set_vector:                         // AL vector, DS:DX handler
        push    %bx
        push    %es
        xor     %bx, %bx
        mov     %bx, %es
        mov     %al, %bl
        shl     $2, %bx
        cli
        mov     %dx, %es:(%bx)
        mov     %ds, %es:2(%bx)
        sti
        pop     %es
        pop     %bx
        jmp     dos_done

dos_get_vector:                         // AL vector: ES:BX
        push    %ds
        xor     %bx, %bx
        mov     %bx, %ds
        mov     %al, %bl
        shl     $2, %bx
        les     (%bx), %bx
        pop     %ds
        jmp     dos_done

dos_version:
        mov     $0x0005, %ax
        xor     %bx, %bx
        xor     %cx, %cx
        jmp     dos_done

dos_open:
        mov     $2, %ax                 // file not found
        jmp     dos_failed
dos_no_handle:
        mov     $6, %ax                 // invalid handle
        jmp     dos_failed

// Memory blocks. program_end: the first paragraph after the program's block
// and the blocks given out, which are returned last first.
dos_allocate:                           // BX paragraphs: AX segment
        push    %ds
        push    %dx
        xor     %dx, %dx
        mov     %dx, %ds
        mov     program_end, %ax
        mov     memory_top, %dx
        sub     %ax, %dx                // paragraphs free
        cmp     %bx, %dx
        jb      1f
        add     %ax, %bx
        mov     %bx, program_end
        sub     %ax, %bx
        pop     %dx
        pop     %ds
        jmp     dos_done
1:      mov     %dx, %bx
        pop     %dx
        pop     %ds
        mov     $8, %ax                 // not enough memory
        jmp     dos_failed

dos_free:                               // ES block
        push    %ds
        push    %ax
        xor     %ax, %ax
        mov     %ax, %ds
        mov     %es, %ax
        cmp     $PROGRAM_SEGMENT, %ax
        jbe     1f
        cmp     program_end, %ax
        jae     1f
        mov     %ax, program_end
        pop     %ax
        pop     %ds
        jmp     dos_done
1:      pop     %ax
        pop     %ds
        mov     $9, %ax                 // invalid block
        jmp     dos_failed

dos_resize:                             // ES block, BX paragraphs
        push    %ds
        push    %ax
        xor     %ax, %ax
        mov     %ax, %ds
        mov     %es, %ax
        cmp     $PROGRAM_SEGMENT, %ax
        jne     1f
        add     %bx, %ax
        jc      1f
        cmp     memory_top, %ax
        ja      1f
        mov     %ax, program_end
        pop     %ax
        pop     %ds
        jmp     dos_done
1:      pop     %ax
        pop     %ds
        mov     $8, %ax
        jmp     dos_failed

memory_top:     .word 0
program_end:    .word 0
exit_code:      .byte 0
boot_text:      .asciz "#BOOT\r\n"
exit_text:      .asciz "\r\n#EXIT "
line_end:       .asciz "\r\n"
unknown_text:   .asciz "\r\n#LOADER an unsupported DOS function\r\n"
shutdown_text:  .asciz "Shutdown"

        .org    LOADER_SECTORS * 512 - 1
        .byte   0

        .section .note.GNU-stack, "", @progbits
