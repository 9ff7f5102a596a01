# The release's constants written when the build runs rather than when it is
# configured (cmake -P), for files the build itself makes:
#   cmake -DRECORD=<file> -DFILES=<dir> -DOUT_DIR=<dir> -P write_release_record.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/release_record.cmake)
kelvaro_release_record(RECORD "${RECORD}" FILES "${FILES}" OUT_DIR "${OUT_DIR}")
