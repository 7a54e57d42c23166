# What `cmake --install` puts in place, and the Debian package made of it (`cpack -G DEB`).
include(GNUInstallDirs)

install(TARGETS mtest menuedit menutool)
install(FILES man/mtest.1 man/menuedit.1 man/menutool.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES man/kds.5 DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)
install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES CHANGELOG DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME changelog)
# Bash loads a program's completion from a file of its name: one file, a link for each other.
set(completions ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES completion/norvane.bash DESTINATION ${completions} RENAME menutool)
foreach(program mtest menuedit)
  install(CODE "file(CREATE_LINK menutool
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${completions}/${program}\" SYMBOLIC)")
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME norvane)
set(CPACK_PACKAGE_VENDOR "The Norvane authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "text-mode mouse test program and mouse menu editor")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "mtest tries a mouse driver's services one at a time, lights the buttons of its\n"
    "mouse picture, measures report rate and tracking speed, and shows and changes a\n"
    "PS/2 mouse's own attributes. menuedit builds pop-up menus of keystroke macros\n"
    "bound to mouse events and saves them as menu text and compiled menu files, and\n"
    "menutool compiles, decompiles, checks and lists those files. The programs run\n"
    "full screen in a terminal, on a small emulated PC.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The package's Maintainer field: whoever builds the package gives their own name and
# address; none is made up here.
set(NORVANE_MAINTAINER "The Norvane authors" CACHE STRING
    "The Debian package's Maintainer, as NAME <ADDRESS>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${NORVANE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Debian's own rules for what a package holds: compressed manual pages and changelog, a
# copyright file.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian_layout.cmake)
include(CPack)
