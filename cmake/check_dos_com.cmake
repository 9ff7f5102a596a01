# Checks KELVARO.COM after its link (cmake -P):
#  - no instruction a 386 lacks (cmov, SSE/MMX, endbr, bswap, ...);
#  - the file within its budget of 60 KB;
#  - the stack within what the 64 KB segment leaves above the program: the
#    deepest path of calls from the program's main (kelvaro-stack-bound, from
#    the objects' call graphs), plus room for the BIOS and DOS interrupts that
#    use the same stack; and the tick handler's within its own stack.
# Arguments: ELF, COM, OBJDUMP, NM, STACK_BOUND (the tool), STATEMENTS (what
# the call graphs cannot show) and OBJECT_DIRS (the folders of the objects,
# separated by "|").
set(budget 61440)
set(interrupt_reserve 512)

execute_process(COMMAND ${OBJDUMP} -d -M i8086 --no-show-raw-insn ${ELF}
                OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "objdump could not read ${ELF}")
endif()
string(REGEX MATCHALL
       "\t(cmov[a-z]*|endbr(32|64)|bswap|cmpxchg[a-z0-9]*|xadd|cpuid|rdtsc[a-z]*|ud2|invd|wbinvd|invlpg|fcomi[a-z]*|fucomi[a-z]*|movbe|popcnt|lzcnt|tzcnt|sysenter|sysexit|syscall)[ \t\n]"
       newer "${listing}")
string(REGEX MATCHALL "%x?mm[0-9]+" sse "${listing}")
list(APPEND newer ${sse})
if(newer)
  list(REMOVE_DUPLICATES newer)
  message(FATAL_ERROR "${COM} has instructions a 386 does not run: ${newer}")
endif()

file(SIZE ${COM} size)
if(size GREATER budget)
  message(FATAL_ERROR "${COM} is ${size} bytes, over its budget of ${budget}")
endif()

execute_process(COMMAND ${NM} ${ELF} OUTPUT_VARIABLE symbols)
# The program's symbols beside it, for the runners that read its variables.
string(REGEX REPLACE "\\.COM$" ".SYM" symbol_file "${COM}")
file(WRITE ${symbol_file} "${symbols}")
string(REGEX MATCH "([0-9a-f]+) [A-Za-z] __image_end" found "${symbols}")
math(EXPR image_end "0x${CMAKE_MATCH_1}" OUTPUT_FORMAT DECIMAL)
math(EXPR stack_room "0x10000 - 2 - ${image_end}")

# The tick handler's stack (interrupt_entries.S): 2048 bytes, less the
# registers its entry saves there before the call.
set(tick_stack 2048)
set(tick_entry_saves 40)

string(REPLACE "|" ";" object_dirs "${OBJECT_DIRS}")
set(objects)
foreach(dir ${object_dirs})
  file(GLOB_RECURSE found ${dir}/*.o)
  list(APPEND objects ${found})
endforeach()
math(EXPR main_room "${stack_room} - ${interrupt_reserve}")
math(EXPR tick_room "${tick_stack} - ${tick_entry_saves} - ${interrupt_reserve}")
execute_process(
  COMMAND ${STACK_BOUND} --objdump ${OBJDUMP} --statements ${STATEMENTS}
          --root KelvaroComMain:${main_room} --root _ZN7kelvaro3dos11TickHandlerEv:${tick_room}
          ${objects}
  OUTPUT_VARIABLE bound_report ERROR_VARIABLE bound_error RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${COM}: the stack check failed.\n${bound_report}${bound_error}")
endif()
string(REGEX MATCH "KelvaroComMain: ([0-9]+) bytes" found "${bound_report}")
math(EXPR stack "${CMAKE_MATCH_1} + ${interrupt_reserve}")
string(REGEX MATCH "TickHandlerEv: ([0-9]+) bytes" found "${bound_report}")
set(tick "${CMAKE_MATCH_1}")
# The deepest paths beside the program, for a reader who wants to know what
# takes the room.
string(REGEX REPLACE "\\.COM$" ".STK" stack_file "${COM}")
file(WRITE ${stack_file} "${bound_report}")
message(STATUS "${COM}: ${size} of ${budget} bytes; program ends at ${image_end}; "
               "stack room ${stack_room}, bound ${stack} (deepest calls and ${interrupt_reserve} "
               "for interrupts); tick stack ${tick} of ${tick_room}")
