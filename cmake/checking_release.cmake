# The programs of the differential tests that check the release's files: the
# release is the test record tests/release/qrx-b10-kernel-and-normal.json,
# whose row sends the kernel part too, and its files are the emulator's
# default parts (tests/release/default-images.json, written by
# kelvaro-emu --write-files). Only the two sources that hold the release's
# constants are compiled again for them; every other object is the ordinary
# program's.

set(KELVARO_CHECKING_RECORD ${PROJECT_SOURCE_DIR}/tests/release/qrx-b10-kernel-and-normal.json)
set(KELVARO_CHECKING_IMAGES ${PROJECT_SOURCE_DIR}/tests/release/default-images.json)

# The files `make_files` (a command writing into `files_dir`, with its
# DEPENDS) give `target`: an object library of the release's constants,
# generated into `out_dir` when the build runs, to link before the core.
function(kelvaro_checking_release target files_dir out_dir)
  cmake_parse_arguments(ARG "" "" "MAKE_FILES;DEPENDS" ${ARGN})
  set(header ${out_dir}/release/release_record.h)
  add_custom_command(
    OUTPUT ${header}
    ${ARG_MAKE_FILES}
    COMMAND ${CMAKE_COMMAND} -DRECORD=${KELVARO_CHECKING_RECORD} -DFILES=${files_dir}
            -DOUT_DIR=${out_dir} -P ${PROJECT_SOURCE_DIR}/cmake/write_release_record.cmake
    DEPENDS ${KELVARO_CHECKING_RECORD} ${PROJECT_SOURCE_DIR}/cmake/release_record.cmake
            ${PROJECT_SOURCE_DIR}/cmake/write_release_record.cmake ${ARG_DEPENDS}
    COMMENT "The checking programs' release: ${KELVARO_CHECKING_RECORD} with ${files_dir}"
    VERBATIM)
  add_library(${target} OBJECT ${PROJECT_SOURCE_DIR}/core/definition/definition.cpp
                               ${PROJECT_SOURCE_DIR}/core/definition/release_files.cpp ${header})
  target_include_directories(${target} BEFORE PRIVATE ${out_dir} ${PROJECT_SOURCE_DIR})
endfunction()
