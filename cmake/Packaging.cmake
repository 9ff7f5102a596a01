# Installing the Linux tools with their documentation, and the packages CPack
# makes of them: a binary .tar.gz of the installed tree and a source .tar.gz.
include(GNUInstallDirs)

install(TARGETS kelvaro-emu kelvaro-hex2bin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES README.md LICENSE docs/scenario-format.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples FILES_MATCHING PATTERN "*.json")

set(CPACK_PACKAGE_NAME kelvaro)
set(CPACK_PACKAGE_VENDOR "the Kelvaro developers")
set(CPACK_PACKAGE_VERSION ${KELVARO_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Firmware updater for QUORLEN optical drives, with kelvaro-emu, its emulated PC")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_GENERATOR TGZ)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_PACKAGE_FILE_NAME kelvaro-${KELVARO_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_SOURCE_PACKAGE_FILE_NAME kelvaro-${KELVARO_VERSION}-source)
# The source package holds what git tracks: no build trees, no editor files.
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/" "/\\\\.cache/" "~$" "\\\\.swp$")
include(CPack)
