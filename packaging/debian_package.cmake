# The Debian package of what `cmake --install` installs: `cpack -G DEB` in a
# Release build gives velmoria_<version>_<arch>.deb. The version is the
# project's (the project() line of the top CMakeLists.txt).
set(SUITE_PACKAGE_MAINTAINER "Velmoria suite authors <authors@velmoria.example.org>"
    CACHE STRING "Maintainer of the Debian package: name <address>")

# Debian keeps a copyright file and a changelog beside every package's doc.
string(TIMESTAMP SUITE_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
set(SUITE_CHANGELOG ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${SUITE_CHANGELOG}
  COMMAND ${SUITE_GZIP} -9 -n -c ${PROJECT_BINARY_DIR}/packaging/changelog > ${SUITE_CHANGELOG}
  DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${SUITE_CHANGELOG})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${SUITE_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmoria)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${SUITE_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_VENDOR "Velmoria suite authors")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${SUITE_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# printout draws its pages with a font that no library link shows.
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keyboard-driven full-screen text programs of the PC/DOS era")
# CPack puts the summary first and indents these lines itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "\
The Velmoria suite: programs from the PC/DOS era rebuilt for Linux
terminals, unchanged down to screen cells, key codes, file formats and
messages. menu is a program launcher for a directory, kept in its MENU.SYS.
describe keeps per-file descriptions of a directory in its INFO.DIR.
inventory prints a catalogue of a whole disk. tell shows one topic of a
topic text file. velcmd is their command interpreter.
printout renders the printer's bytes as pages, as PDF or text.
catalogue lists, searches and exports the disk catalogues inventory keeps.")
# rmenu joins /etc/shells on install and leaves it on removal.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/postinst ${CMAKE_CURRENT_LIST_DIR}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Directories made by the package are the usual 0755 whatever the umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
