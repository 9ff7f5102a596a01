# Each malformed or impossible release record stops the configure step with
# one line naming the record and the field; a good one writes the headers.
# Run as: cmake -DSOURCE_DIR=<checkout> -DWORK_DIR=<folder> -P record_errors.cmake
cmake_minimum_required(VERSION 3.25)

set(good_row [=["file":"R5508771.119","oem":"GENERAL ","vendor":"QUORLEN ","product":"DVD-RW  QRX-B10 ","model":"0x100B","update_type":"normal","image_size":"0x200000","release_date_limit":"2005/12/01"]=])

# name | record text | the words the error must hold
set(cases
  "not-json|{\"firmware\":\"1.19\",|field \"\": not a JSON object"
  "unknown-field|{\"firmware\":\"1.19\",\"release\":1,\"rows\":[{${good_row}}]}|field \"release\": is not a field"
  "no-firmware|{\"rows\":[{${good_row}}]}|field \"firmware\": is missing"
  "bad-version|{\"firmware\":\"1.9\",\"rows\":[{${good_row}}]}|field \"firmware\": \"1.9\" is not a version d.dd"
  "no-rows|{\"firmware\":\"1.19\",\"rows\":[]}|field \"rows\": holds 0 rows"
  "long-product|{\"firmware\":\"1.19\",\"rows\":[{${good_row},\"product\":\"DVD-RW  QRX-B10  X\"}]}|field \"rows[0].product\": \"DVD-RW  QRX-B10  X\" is longer than 16"
  "bad-family|{\"firmware\":\"1.19\",\"rows\":[{${good_row},\"model\":\"0x300B\"}]}|field \"rows[0].model\": 0x300b is of neither family"
  "bad-date|{\"firmware\":\"1.19\",\"rows\":[{${good_row},\"release_date_limit\":\"2005/13/01\"}]}|field \"rows[0].release_date_limit\": \"2005/13/01\" is not a date"
  "long-file|{\"firmware\":\"1.19\",\"rows\":[{${good_row},\"file\":\"R55087711.119\"}]}|field \"rows[0].file\": \"R55087711.119\" is longer than 12 characters"
  "not-8.3|{\"firmware\":\"1.19\",\"rows\":[{${good_row},\"file\":\"R550877100.1\"}]}|field \"rows[0].file\": \"R550877100.1\" is not a DOS 8.3 file name"
  "huge-image|{\"firmware\":\"1.19\",\"rows\":[{${good_row},\"image_size\":\"0x900000\"}]}|field \"rows[0].image_size\": 0x900000 is outside"
  "dvdrom-texts-on-dvdrw|{\"firmware\":\"1.19\",\"rows\":[{${good_row},\"ref_cpu\":\"CPU-A1\"}]}|field \"rows[0].enter_key\": a DVD-RW row has no DVD-ROM identity texts"
  "bad-digest|{\"firmware\":\"1.19\",\"rows\":[{${good_row}}],\"files\":{\"R5508771.119\":{\"size\":2097152,\"sha256\":\"00\"}}}|field \"files.R5508771.119.sha256\": must be 64 hexadecimal digits"
  "digest-of-no-file|{\"firmware\":\"1.19\",\"rows\":[{${good_row}}],\"files\":{\"OTHER.BIN\":{\"size\":1,\"sha256\":\"0000000000000000000000000000000000000000000000000000000000000000\"}}}|field \"files.OTHER.BIN\": no row sends a file of that name"
)

file(MAKE_DIRECTORY "${WORK_DIR}")
set(failures "")
foreach(entry IN LISTS cases)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 text)
  list(GET parts 2 expected)
  set(record "${WORK_DIR}/${name}.json")
  file(WRITE "${record}" "${text}")
  file(WRITE "${WORK_DIR}/run.cmake" "cmake_minimum_required(VERSION 3.25)
include(${SOURCE_DIR}/cmake/release_record.cmake)
kelvaro_release_record(RECORD \"${record}\" OUT_DIR \"${WORK_DIR}/out-${name}\")
")
  execute_process(COMMAND ${CMAKE_COMMAND} -P "${WORK_DIR}/run.cmake"
                  RESULT_VARIABLE result ERROR_VARIABLE said OUTPUT_QUIET)
  # The message is folded into lines: blanks count as one, in both.
  string(REGEX REPLACE "[ \t\r\n]+" " " said "${said}")
  string(REGEX REPLACE "[ \t\r\n]+" " " expected "${expected}")
  if(result EQUAL 0)
    list(APPEND failures "${name}: was taken")
  elseif(NOT said MATCHES "release record ${record}: ")
    list(APPEND failures "${name}: the error does not name the record: ${said}")
  else()
    string(FIND "${said}" "${expected}" at)
    if(at EQUAL -1)
      list(APPEND failures "${name}: expected \"${expected}\" in: ${said}")
    endif()
  endif()
endforeach()

# The release's own record is taken.
file(WRITE "${WORK_DIR}/run.cmake" "cmake_minimum_required(VERSION 3.25)
include(${SOURCE_DIR}/cmake/release_record.cmake)
kelvaro_release_record(RECORD \"${SOURCE_DIR}/releases/qrx-b10-1.19.json\" OUT_DIR \"${WORK_DIR}/out-good\")
")
execute_process(COMMAND ${CMAKE_COMMAND} -P "${WORK_DIR}/run.cmake" RESULT_VARIABLE result
                ERROR_VARIABLE said)
if(NOT result EQUAL 0 OR NOT EXISTS "${WORK_DIR}/out-good/release/release_record.h")
  list(APPEND failures "the release's own record was refused: ${said}")
endif()

if(failures)
  string(REPLACE ";" "\n  " shown "${failures}")
  message(FATAL_ERROR "release records:\n  ${shown}")
endif()
message(STATUS "every malformed record was refused by file and field")
