// The program's interrupt handlers, and the call of the BIOS's timer handler.
//
// Interrupt 8 may arrive while DOS or the BIOS runs on a stack of its own and
// with any segment registers, so the entry switches to a stack of the
// program's own, sets DS and ES to the program's segment and calls the
// compiled tick handler (kelvaro_tick_handler) with every register kept.
// A tick that arrives while the handler runs (the BIOS handler it calls may
// enable interrupts once it has ended its own) is only acknowledged.
        .code16
        .text

        .globl kelvaro_int8_entry
kelvaro_int8_entry:
        cmpb    $0, %cs:tick_running
        jne     .Lnested_tick
        movb    $1, %cs:tick_running
        movl    %eax, %cs:saved_eax
        movw    %ss, %cs:saved_ss
        movl    %esp, %cs:saved_esp
        movw    %cs, %ax
        movw    %ax, %ss
        movl    $tick_stack_top, %esp
        pushal
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        movw    %ax, %ds
        movw    %ax, %es
        cld
        calll   *kelvaro_tick_handler
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popal
        movw    %cs:saved_ss, %ss
        movl    %cs:saved_esp, %esp
        movl    %cs:saved_eax, %eax
        movb    $0, %cs:tick_running
        iret
.Lnested_tick:
        pushw   %ax
        movb    $0x20, %al
        outb    %al, $0x20
        popw    %ax
        iret

// Calls the handler that was in vector 8 before the program's, as the
// processor would: with the flags pushed, through a far call. A near
// function of the compiled code.
        .globl kelvaro_call_saved_int8
kelvaro_call_saved_int8:
        pushfw
        lcallw  *%cs:kelvaro_saved_int8
        retl

// Ctrl-C and Ctrl-Break. While the program has the timer, a break is ignored:
// ending the program then would leave vector 8 pointing into freed memory
// with the timer running fast. Otherwise DOS's own handler ends it.
        .globl kelvaro_int23_entry
kelvaro_int23_entry:
        cmpb    $0, %cs:kelvaro_timer_hooked
        jne     .Lignore_break
        ljmpw   *%cs:kelvaro_saved_int23
.Lignore_break:
        iret

// DOS critical errors (a disk that cannot be read, a drive not ready): the
// call that met the error fails, and the program reports that file call's
// failure as it does any other, instead of DOS asking Abort, Retry, Fail.
        .globl kelvaro_int24_entry
kelvaro_int24_entry:
        movb    $3, %al
        iret

        .data
        .globl kelvaro_tick_handler, kelvaro_saved_int8, kelvaro_saved_int23
        .globl kelvaro_timer_hooked
        .balign 4
kelvaro_tick_handler:   .long 0
kelvaro_saved_int8:     .long 0         // offset, then segment
kelvaro_saved_int23:    .long 0
saved_eax:              .long 0
saved_esp:              .long 0
saved_ss:               .word 0
tick_running:           .byte 0
kelvaro_timer_hooked:   .byte 0

        .bss
        .balign 4
tick_stack:             .skip 2048
tick_stack_top:

        .section .note.GNU-stack, "", @progbits
