# The release record: one small JSON file (releases/*.json) that says what the
# programs install, read when the build is configured and turned into the
# constant definition table of every edition (no parser in the programs).
#
#   kelvaro_release_record(RECORD <file> [FILES <dir>] OUT_DIR <dir>)
#
# writes <dir>/release/release_record.h (the programs' table: rows, firmware
# version, the image files' sizes and SHA-256 when known) and
# <dir>/release/release_facts.h (what tests and the emulator derive from it:
# file names, version and date texts). A record that is malformed or names an
# impossible row stops the configure step with one line naming the file and
# the field. Given FILES, each image file the update sends is taken from that
# folder: its size and digest go into the programs, and must equal those the
# record already holds.

# Stops with the record's file and the field.
function(_kelvaro_release_fail record field why)
  message(FATAL_ERROR "release record ${record}: field \"${field}\": ${why}")
endfunction()

# `out` = the JSON type of the member at the path ARGN of `json`, or NONE.
function(_kelvaro_json_type out json)
  string(JSON type ERROR_VARIABLE missing TYPE "${json}" ${ARGN})
  if(missing)
    set(type "NONE")
  endif()
  set(${out} "${type}" PARENT_SCOPE)
endfunction()

# Rejects members of the object `json` that are not in the list `known`.
function(_kelvaro_only_members record path json)
  string(JSON count LENGTH "${json}")
  if(count EQUAL 0)
    return()
  endif()
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON name MEMBER "${json}" ${i})
    if(NOT name IN_LIST ARGN)
      _kelvaro_release_fail("${record}" "${path}${name}" "is not a field of a release record")
    endif()
  endforeach()
endfunction()

# A string member: `out` is its text, at most `width` bytes; "" when absent
# and not `required`.
function(_kelvaro_text out record path json key width required)
  _kelvaro_json_type(type "${json}" ${key})
  if(type STREQUAL "NONE")
    if(required)
      _kelvaro_release_fail("${record}" "${path}${key}" "is missing")
    endif()
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  if(NOT type STREQUAL "STRING")
    _kelvaro_release_fail("${record}" "${path}${key}" "must be a string")
  endif()
  string(JSON text GET "${json}" ${key})
  string(LENGTH "${text}" length)
  if(length GREATER width)
    _kelvaro_release_fail("${record}" "${path}${key}" "\"${text}\" is longer than ${width} characters")
  endif()
  if(NOT text MATCHES "^[ -~]*$" OR text MATCHES "[;\"\\]")
    _kelvaro_release_fail("${record}" "${path}${key}"
                          "holds a character that is not printable ASCII, or ; \" or \\")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A number written as a JSON number, or a string "0x..." in hexadecimal.
function(_kelvaro_number out record path json key low high)
  _kelvaro_json_type(type "${json}" ${key})
  if(type STREQUAL "NONE")
    _kelvaro_release_fail("${record}" "${path}${key}" "is missing")
  endif()
  string(JSON text GET "${json}" ${key})
  if(type STREQUAL "STRING" AND text MATCHES "^0[xX]([0-9A-Fa-f]+)$")
    math(EXPR value "0x${CMAKE_MATCH_1}" OUTPUT_FORMAT DECIMAL)
  elseif(type STREQUAL "NUMBER" AND text MATCHES "^[0-9]+$")
    set(value "${text}")
  else()
    _kelvaro_release_fail("${record}" "${path}${key}" "must be a whole number or a \"0x...\" string")
  endif()
  if(value LESS low OR value GREATER high)
    _kelvaro_release_fail("${record}" "${path}${key}" "${text} is outside ${low} to ${high}")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# A version text "d.dd" as the programs' number: 1.19 gives 0x119.
function(_kelvaro_version_number out record field text)
  if(NOT text MATCHES "^([0-9])\\.([0-9][0-9])$")
    _kelvaro_release_fail("${record}" "${field}" "\"${text}\" is not a version d.dd")
  endif()
  math(EXPR value "(${CMAKE_MATCH_1} << 8) | 0x${CMAKE_MATCH_2}" OUTPUT_FORMAT HEXADECIMAL)
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# A C++ brace list of `width` chars holding `text`, zero-padded.
function(_kelvaro_chars out text width)
  set(list "")
  string(LENGTH "${text}" length)
  if(length GREATER 0)
    math(EXPR last "${length} - 1")
    foreach(i RANGE ${last})
      string(SUBSTRING "${text}" ${i} 1 c)
      string(HEX "${c}" hex)
      string(APPEND list "'\\x${hex}', ")
    endforeach()
  endif()
  set(${out} "{${list}}" PARENT_SCOPE)
endfunction()

function(_kelvaro_sha256_bytes out hex)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " bytes "${hex}")
  set(${out} "{${bytes}}" PARENT_SCOPE)
endfunction()

# Writes `text` to `file` only when it differs, so that nothing is rebuilt
# for an unchanged record.
function(_kelvaro_write_if_changed file text)
  if(EXISTS "${file}")
    file(READ "${file}" old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE "${file}" "${text}")
endfunction()

function(kelvaro_release_record)
  cmake_parse_arguments(ARG "" "RECORD;FILES;OUT_DIR" "" ${ARGN})
  set(record "${ARG_RECORD}")
  if(NOT EXISTS "${record}")
    message(FATAL_ERROR "release record ${record}: no such file")
  endif()
  if(NOT CMAKE_SCRIPT_MODE_FILE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${record}")
  endif()
  file(READ "${record}" json)
  string(JSON type ERROR_VARIABLE invalid TYPE "${json}")
  if(invalid OR NOT type STREQUAL "OBJECT")
    _kelvaro_release_fail("${record}" "" "not a JSON object: ${invalid}")
  endif()
  _kelvaro_only_members("${record}" "" "${json}" comment firmware rows files)
  _kelvaro_text(firmware "${record}" "" "${json}" firmware 4 TRUE)
  _kelvaro_version_number(firmware_number "${record}" firmware "${firmware}")
  get_filename_component(release_name "${record}" NAME_WLE)

  _kelvaro_json_type(type "${json}" rows)
  if(NOT type STREQUAL "ARRAY")
    _kelvaro_release_fail("${record}" rows "must be an array of rows")
  endif()
  string(JSON row_count LENGTH "${json}" rows)
  if(row_count LESS 1 OR row_count GREATER 8)
    _kelvaro_release_fail("${record}" rows "holds ${row_count} rows; a release has 1 to 8")
  endif()

  set(rows_text "")
  set(sent_files "")
  math(EXPR last_row "${row_count} - 1")
  foreach(r RANGE ${last_row})
    string(JSON row GET "${json}" rows ${r})
    set(p "rows[${r}].")
    _kelvaro_json_type(type "${json}" rows ${r})
    if(NOT type STREQUAL "OBJECT")
      _kelvaro_release_fail("${record}" "rows[${r}]" "must be an object")
    endif()
    _kelvaro_only_members("${record}" "${p}" "${row}" file oem vendor product model update_type
                          image_size caution release_date_limit enter_key revision ref_cpu)
    _kelvaro_text(file "${record}" "${p}" "${row}" file 12 TRUE)
    if(NOT file MATCHES "^[A-Za-z0-9_-]+(\\.[A-Za-z0-9_-]+)?$")
      _kelvaro_release_fail("${record}" "${p}file" "\"${file}\" is not a DOS file name")
    endif()
    string(REGEX MATCH "^[^.]*" base "${file}")
    string(REGEX MATCH "\\.(.*)$" extension "${file}")
    string(LENGTH "${base}" base_length)
    string(LENGTH "${extension}" extension_length)
    if(base_length GREATER 8 OR extension_length GREATER 4)
      _kelvaro_release_fail("${record}" "${p}file" "\"${file}\" is not a DOS 8.3 file name")
    endif()
    _kelvaro_number(model "${record}" "${p}" "${row}" model 0 65535)
    math(EXPR family "${model} & 0xF000")
    if(family EQUAL 4096)
      set(dvdrw TRUE)
    elseif(family EQUAL 0)
      set(dvdrw FALSE)
    else()
      math(EXPR model_text "${model}" OUTPUT_FORMAT HEXADECIMAL)
      _kelvaro_release_fail("${record}" "${p}model" "${model_text} is of neither family, DVD-ROM (0x0xxx) nor DVD-RW (0x1xxx)")
    endif()
    _kelvaro_text(oem "${record}" "${p}" "${row}" oem 8 ${dvdrw})
    _kelvaro_text(vendor "${record}" "${p}" "${row}" vendor 8 TRUE)
    _kelvaro_text(product "${record}" "${p}" "${row}" product 16 TRUE)
    _kelvaro_text(enter_key "${record}" "${p}" "${row}" enter_key 64 FALSE)
    _kelvaro_text(revision "${record}" "${p}" "${row}" revision 4 FALSE)
    _kelvaro_text(ref_cpu "${record}" "${p}" "${row}" ref_cpu 8 FALSE)
    if(dvdrw AND NOT "${enter_key}${revision}${ref_cpu}" STREQUAL "")
      _kelvaro_release_fail("${record}" "${p}enter_key" "a DVD-RW row has no DVD-ROM identity texts")
    endif()
    if(NOT dvdrw)
      if(enter_key STREQUAL "" OR ref_cpu STREQUAL "")
        _kelvaro_release_fail("${record}" "${p}enter_key" "a DVD-ROM row needs enter_key and ref_cpu")
      endif()
      _kelvaro_version_number(ignored "${record}" "${p}revision" "${revision}")
    endif()
    _kelvaro_text(update_type "${record}" "${p}" "${row}" update_type 17 ${dvdrw})
    if(update_type STREQUAL "normal" OR (NOT dvdrw AND update_type STREQUAL ""))
      set(upg_type 1)
    elseif(update_type STREQUAL "kernel-and-normal" AND dvdrw)
      set(upg_type 0)
      if(NOT base_length EQUAL 8)
        _kelvaro_release_fail("${record}" "${p}file" "\"${file}\": a row that sends the kernel part needs an 8-character name (the kernel part's differs in its 8th)")
      endif()
    else()
      _kelvaro_release_fail("${record}" "${p}update_type" "must be \"normal\" or, for a DVD-RW row, \"kernel-and-normal\"")
    endif()
    _kelvaro_number(image_size "${record}" "${p}" "${row}" image_size 1 8388608)
    _kelvaro_json_type(type "${row}" caution)
    set(caution 0)
    if(type STREQUAL "BOOLEAN")
      string(JSON caution_text GET "${row}" caution)
      if(caution_text)
        set(caution 1)
      endif()
    elseif(NOT type STREQUAL "NONE")
      _kelvaro_release_fail("${record}" "${p}caution" "must be true or false")
    endif()
    _kelvaro_text(date_limit "${record}" "${p}" "${row}" release_date_limit 10 ${dvdrw})
    set(rel_date 0)
    if(NOT date_limit STREQUAL "")
      if(NOT date_limit MATCHES "^(20[0-9][0-9])/(0[1-9]|1[0-2])/(0[1-9]|[12][0-9]|3[01])$")
        _kelvaro_release_fail("${record}" "${p}release_date_limit" "\"${date_limit}\" is not a date YYYY/MM/DD of this century")
      endif()
      set(rel_date "0x${CMAKE_MATCH_1}${CMAKE_MATCH_2}${CMAKE_MATCH_3}")
    endif()

    _kelvaro_chars(c_file "${file}" 128)
    _kelvaro_chars(c_oem "${oem}" 16)
    _kelvaro_chars(c_vendor "${vendor}" 8)
    _kelvaro_chars(c_product "${product}" 16)
    _kelvaro_chars(c_enter_key "${enter_key}" 64)
    _kelvaro_chars(c_revision "${revision}" 4)
    _kelvaro_chars(c_ref_cpu "${ref_cpu}" 8)
    math(EXPR model_hex "${model}" OUTPUT_FORMAT HEXADECIMAL)
    math(EXPR size_hex "${image_size}" OUTPUT_FORMAT HEXADECIMAL)
    string(APPEND rows_text
      "    {${c_file}, ${c_oem}, ${c_vendor}, ${c_product}, ${c_enter_key}, ${c_revision},\n"
      "     ${c_ref_cpu}, ${upg_type}, ${size_hex}, ${model_hex}, ${caution}, ${rel_date}u},\n")

    # The files an update of this row sends.
    list(APPEND sent_files "${file}")
    if(upg_type EQUAL 0)
      string(SUBSTRING "${file}" 0 7 head)
      string(SUBSTRING "${file}" 8 -1 tail)
      list(APPEND sent_files "${head}0${tail}")
    endif()
    if(r EQUAL 0)
      set(first_file "${file}")
      set(first_product "${product}")
      set(first_date_limit "${date_limit}")
      set(first_dvdrw ${dvdrw})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES sent_files)

  # The files' sizes and digests: the record's, and those of the files the
  # build was given, which must agree.
  _kelvaro_json_type(type "${json}" files)
  set(known_files "")
  if(type STREQUAL "OBJECT")
    string(JSON count LENGTH "${json}" files)
    if(count GREATER 0)
      math(EXPR last "${count} - 1")
      foreach(i RANGE ${last})
        string(JSON name MEMBER "${json}" files ${i})
        string(JSON entry GET "${json}" files "${name}")
        _kelvaro_only_members("${record}" "files.${name}." "${entry}" size sha256)
        _kelvaro_number(size "${record}" "files.${name}." "${entry}" size 1 8388608)
        _kelvaro_text(sha256 "${record}" "files.${name}." "${entry}" sha256 64 TRUE)
        string(TOLOWER "${sha256}" sha256)
        string(LENGTH "${sha256}" digits)
        if(NOT sha256 MATCHES "^[0-9a-f]+$" OR NOT digits EQUAL 64)
          _kelvaro_release_fail("${record}" "files.${name}.sha256" "must be 64 hexadecimal digits")
        endif()
        if(NOT name IN_LIST sent_files)
          _kelvaro_release_fail("${record}" "files.${name}" "no row sends a file of that name")
        endif()
        set(size_of_${name} ${size})
        set(sha256_of_${name} ${sha256})
        list(APPEND known_files "${name}")
      endforeach()
    endif()
  elseif(NOT type STREQUAL "NONE")
    _kelvaro_release_fail("${record}" files "must be an object of file name -> size and sha256")
  endif()

  set(checked_files "")
  if(ARG_FILES)
    foreach(name ${sent_files})
      set(path "${ARG_FILES}/${name}")
      if(NOT EXISTS "${path}" OR IS_DIRECTORY "${path}")
        message(FATAL_ERROR "release files ${ARG_FILES}: ${name}, which the release sends, is not there")
      endif()
      if(NOT CMAKE_SCRIPT_MODE_FILE)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
      endif()
      file(SIZE "${path}" size)
      file(SHA256 "${path}" sha256)
      if(DEFINED size_of_${name})
        if(NOT size EQUAL size_of_${name})
          message(FATAL_ERROR "release files ${ARG_FILES}: ${name} has ${size} bytes; the record ${record} says ${size_of_${name}}")
        endif()
        if(NOT sha256 STREQUAL sha256_of_${name})
          message(FATAL_ERROR "release files ${ARG_FILES}: ${name} has SHA-256 ${sha256}; the record ${record} says ${sha256_of_${name}}")
        endif()
      endif()
      set(size_of_${name} ${size})
      set(sha256_of_${name} ${sha256})
      list(APPEND checked_files "${name}")
    endforeach()
  else()
    # Without the files, the programs check only what the record itself holds
    # for every file they send.
    foreach(name ${sent_files})
      if(name IN_LIST known_files)
        list(APPEND checked_files "${name}")
      else()
        set(checked_files "")
        break()
      endif()
    endforeach()
  endif()

  set(files_text "")
  foreach(name ${checked_files})
    _kelvaro_chars(c_name "${name}" 13)
    _kelvaro_sha256_bytes(c_sha "${sha256_of_${name}}")
    string(APPEND files_text "    {${c_name}, ${size_of_${name}}u, ${c_sha}},\n")
  endforeach()
  list(LENGTH checked_files file_count)
  if(file_count EQUAL 0)
    set(files_text "    {{}, 0u, {}},\n")
  endif()

  set(shown "${record}")
  if(PROJECT_SOURCE_DIR)
    file(RELATIVE_PATH shown "${PROJECT_SOURCE_DIR}" "${record}")
    if(shown MATCHES "^\\.\\.")
      set(shown "${record}")
    endif()
  endif()
  set(header "// Generated by the build from ${shown}: do not edit.
// The release the programs install, as the record says it.
#pragma once

#include <cstdint>

#include \"core/definition/definition_row.h\"

namespace kelvaro::release {

inline constexpr char kName[] = \"${release_name}\";
// The version the release installs (gFwVer), 0x119 for 1.19.
inline constexpr std::uint16_t kFirmwareVersion = ${firmware_number};
inline constexpr int kRowCount = ${row_count};
inline constexpr DefinitionRow kRows[kRowCount] = {
${rows_text}};

// The image files an update sends, with their sizes and SHA-256, when the
// build knew them; kFileCount 0 when the files are not checked.
inline constexpr int kFileCount = ${file_count};
inline constexpr ReleaseFile kFiles[kFileCount > 0 ? kFileCount : 1] = {
${files_text}};

}  // namespace kelvaro::release
")
  file(MAKE_DIRECTORY "${ARG_OUT_DIR}/release")
  _kelvaro_write_if_changed("${ARG_OUT_DIR}/release/release_record.h" "${header}")

  # What the tests and the emulator derive: the first row's file, the
  # version and the image date (the row's date limit: the release's own
  # date), in the forms the drives and the programs show them.
  set(short_date "")
  set(long_date "")
  if(first_date_limit MATCHES "^20([0-9][0-9])/([0-9][0-9])/([0-9][0-9])$")
    set(short_date "${CMAKE_MATCH_1}/${CMAKE_MATCH_2}/${CMAKE_MATCH_3}")
    set(long_date "${first_date_limit}")
  endif()
  # The kernel part of a row that sends one is the file whose name has "0"
  # for its 8th character (the program derives it the same way).
  set(kernel_file "")
  string(LENGTH "${first_file}" first_file_length)
  if(first_file_length GREATER_EQUAL 8)
    string(SUBSTRING "${first_file}" 0 7 kernel_head)
    string(SUBSTRING "${first_file}" 8 -1 kernel_tail)
    set(kernel_file "${kernel_head}0${kernel_tail}")
  endif()
  set(facts "// Generated by the build from ${shown}: do not edit.
// What tests and the emulator take from the release record: the release's
// first row as texts.
#pragma once

namespace kelvaro::release {

inline constexpr char kFile[] = \"${first_file}\";
// The kernel part's file, were the first row to send one.
inline constexpr char kKernelFile[] = \"${kernel_file}\";
inline constexpr char kProduct[] = \"${first_product}\";
inline constexpr char kVersion[] = \"${firmware}\";
// The image's date, yy/mm/dd as a DVD-RW part and drive give it, and
// yyyy/mm/dd as the update's question shows it.
inline constexpr char kDate[] = \"${short_date}\";
inline constexpr char kLongDate[] = \"${long_date}\";
inline constexpr bool kFilesChecked = ${file_count} > 0;

}  // namespace kelvaro::release
")
  _kelvaro_write_if_changed("${ARG_OUT_DIR}/release/release_facts.h" "${facts}")
  set(KELVARO_RELEASE_NAME "${release_name}" PARENT_SCOPE)
  set(KELVARO_RELEASE_FIRMWARE "${firmware}" PARENT_SCOPE)
  set(KELVARO_RELEASE_SENT_FILES "${sent_files}" PARENT_SCOPE)
endfunction()
