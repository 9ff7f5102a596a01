# The programs of the differential tests that check the release's files: the
# release is the test record tests/release/qrx-b10-kernel-and-normal.json,
# whose row sends the kernel part too, and its files are the emulator's
# default parts (tests/release/default-images.json, written by
# kelvaro-emu --write-files). Only the two sources that hold the release's
# constants are compiled again for them; every other object is the ordinary
# program's.

set(KELVARO_CHECKING_RECORD ${PROJECT_SOURCE_DIR}/tests/release/qrx-b10-kernel-and-normal.json)
set(KELVARO_CHECKING_IMAGES ${PROJECT_SOURCE_DIR}/tests/release/default-images.json)
# Where the host build writes them (the DOS programs' build is told).
if(NOT KELVARO_CHECKING_FILES)
  set(KELVARO_CHECKING_FILES ${PROJECT_BINARY_DIR}/checking-release/files)
endif()

# The target kelvaro_checking_files, which writes the default parts into
# KELVARO_CHECKING_FILES with kelvaro-emu; its stamp file is
# KELVARO_CHECKING_STAMP (set for the caller).
function(kelvaro_checking_files)
  set(dir ${KELVARO_CHECKING_FILES})
  set(stamp ${PROJECT_BINARY_DIR}/checking-release/files.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND kelvaro-emu --write-files ${dir} ${KELVARO_CHECKING_IMAGES}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS kelvaro-emu ${KELVARO_CHECKING_IMAGES}
    COMMENT "Writing the emulator's default parts into ${dir}"
    VERBATIM)
  add_custom_target(kelvaro_checking_files DEPENDS ${stamp})
  set(KELVARO_CHECKING_STAMP ${stamp} PARENT_SCOPE)
endfunction()

# `target`: an object library of the release's constants for the files in
# `files_dir` (made before it by what DEPENDS names), generated into
# `out_dir` when the build runs, to link before the core.
function(kelvaro_checking_release target files_dir out_dir)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  set(header ${out_dir}/release/release_record.h)
  add_custom_command(
    OUTPUT ${header}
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
