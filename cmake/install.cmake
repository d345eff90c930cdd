# What `cmake --install` puts where, and the Debian package made of the same
# files (`make package`, or the `package` target).

include(GNUInstallDirs)

install(TARGETS tabulon RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages are installed compressed, as man(1) reads them and Debian
# expects; -n keeps the time stamp out, so the same page gives the same bytes.
set(TABULON_MANUAL ${PROJECT_SOURCE_DIR}/doc/tabulon.1)
add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/tabulon.1.gz
    COMMAND gzip -9 -n -c ${TABULON_MANUAL} > ${PROJECT_BINARY_DIR}/tabulon.1.gz
    DEPENDS ${TABULON_MANUAL}
    COMMENT "Compressing the manual page")
add_custom_target(manual ALL DEPENDS ${PROJECT_BINARY_DIR}/tabulon.1.gz)
install(FILES ${PROJECT_BINARY_DIR}/tabulon.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR}
        RENAME copyright)

set(TABULON_MAINTAINER "TABULON developers <tabulon@example.org>"
    CACHE STRING "The Maintainer field of the Debian package")

# The version comes from project(): one number for the program and the package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tabulon)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "card-file database for the terminal")
# The summary is the first line of Description; these lines follow it.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "TABULON keeps one file of cards, each of thirteen text fields, reached"
    "from one full-screen 80x25 colour menu: find, add, browse and edit, sort,"
    "print and field titles. Its command line exports and imports the cards"
    "as CSV, prints them and checks the card files.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TABULON_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Depends is worked out by dpkg-shlibdeps from the libraries the binary uses.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
