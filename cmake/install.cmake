# What `cmake --install` puts where, and the Debian package made of the same
# files (`make package`, or the `package` target).

include(GNUInstallDirs)

install(TARGETS tabulon RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped binary (the package's, or `cmake --install --strip`) also loses
# the compilers' names (.comment) and the .note section, as Debian's own
# stripping does.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND ${CMAKE_STRIP} --remove-section=.comment --remove-section=.note
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tabulon\"
            COMMAND_ERROR_IS_FATAL ANY)
    endif()")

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
# The shell completions (tools/), where bash-completion and Debian's zsh look.
install(FILES ${PROJECT_BINARY_DIR}/completion/tabulon
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${PROJECT_BINARY_DIR}/completion/_tabulon
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)

set(TABULON_MAINTAINER "TABULON developers <tabulon@example.org>"
    CACHE STRING "The Maintainer field of the Debian package")

# The changelog a Debian package carries, written from project()'s version
# so the two never differ. Its date is SOURCE_DATE_EPOCH's when that is set,
# else the time of the commit built, else now: the same sources make the
# same package.
set(commit_time "")
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    find_package(Git QUIET)
    if(GIT_FOUND)
        execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
                        OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
                        RESULT_VARIABLE git_status ERROR_QUIET)
        if(NOT git_status EQUAL 0 OR NOT commit_time MATCHES "^[0-9]+$")
            set(commit_time "")
        endif()
    endif()
endif()
# string(TIMESTAMP) takes its time from SOURCE_DATE_EPOCH when that is set.
if(commit_time)
    set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
endif()
string(TIMESTAMP TABULON_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
if(commit_time)
    unset(ENV{SOURCE_DATE_EPOCH})
endif()
set(changelog ${PROJECT_BINARY_DIR}/doc/changelog)
configure_file(${PROJECT_SOURCE_DIR}/cmake/changelog.in ${changelog} @ONLY)
add_custom_command(
    OUTPUT ${changelog}.gz
    COMMAND gzip -9 -n -c ${changelog} > ${changelog}.gz
    DEPENDS ${changelog}
    COMMENT "Compressing the changelog")
add_custom_target(changelog ALL DEPENDS ${changelog}.gz)
# A native package's changelog is changelog.gz.
install(FILES ${changelog}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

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
