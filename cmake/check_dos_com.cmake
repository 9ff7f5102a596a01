# Checks KELVARO.COM after its link (cmake -P):
#  - no instruction a 386 lacks (cmov, SSE/MMX, endbr, bswap, ...);
#  - the file within its budget of 60 KB;
#  - the stack within what the 64 KB segment leaves above the program: the
#    largest frames (from -fstack-usage) added up as if all were on one call
#    path, plus room for the BIOS and DOS interrupts that use the same stack.
# Arguments: ELF, COM, OBJDUMP, NM, STACK_USAGE_DIR and MAIN_STACK_USAGE_DIR
# (where the objects' .su files are), and for a test build with release
# constants of its own RELEASE_STACK_USAGE_DIR.
set(budget 61440)
set(interrupt_reserve 512)
set(frames_on_a_path 16)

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

file(GLOB_RECURSE usage_files ${STACK_USAGE_DIR}/*.su ${MAIN_STACK_USAGE_DIR}/*.su)
if(RELEASE_STACK_USAGE_DIR)
  file(GLOB_RECURSE release_usage_files ${RELEASE_STACK_USAGE_DIR}/*.su)
  list(APPEND usage_files ${release_usage_files})
endif()
set(frames)
foreach(f ${usage_files})
  file(STRINGS ${f} lines)
  foreach(line ${lines})
    if(line MATCHES "\t([0-9]+)\t(static|dynamic,bounded|dynamic)$")
      if(CMAKE_MATCH_2 STREQUAL "dynamic")
        message(FATAL_ERROR "A frame of unbounded size: ${line}")
      endif()
      # Zero-padded so that the list sorts by size.
      string(LENGTH "${CMAKE_MATCH_1}" digits)
      math(EXPR pad "8 - ${digits}")
      string(REPEAT "0" ${pad} zeros)
      list(APPEND frames "${zeros}${CMAKE_MATCH_1}")
    endif()
  endforeach()
endforeach()
list(SORT frames ORDER DESCENDING)
list(LENGTH frames count)
if(count LESS frames_on_a_path)
  set(frames_on_a_path ${count})
endif()
set(stack 0)
set(largest "")
math(EXPR last "${frames_on_a_path} - 1")
foreach(i RANGE ${last})
  list(GET frames ${i} frame)
  math(EXPR frame "${frame}")
  math(EXPR stack "${stack} + ${frame}")
  if(i LESS 4)
    list(APPEND largest ${frame})
  endif()
endforeach()
math(EXPR stack "${stack} + ${interrupt_reserve}")
if(stack GREATER stack_room)
  message(FATAL_ERROR "${COM} may need ${stack} bytes of stack; its segment leaves ${stack_room}")
endif()
message(STATUS "${COM}: ${size} of ${budget} bytes; program ends at ${image_end}; "
               "stack room ${stack_room}, bound ${stack} (largest frames ${largest})")
