# SPDX-License-Identifier: GPL-3.0-or-later
# Install rules for both editions and their desktop integration, and the Debian package.
include(GNUInstallDirs)

install(TARGETS lexmorix lexmorix-basic RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Packaging needs the two programs only, not the tests and benchmarks (tools/package.sh).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(LEXMORIX_DATA ${CMAKE_CURRENT_LIST_DIR}/../data)
foreach(id io.github.lexmorix.Lexmorix io.github.lexmorix.LexmorixBasic)
  install(FILES ${LEXMORIX_DATA}/${id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${LEXMORIX_DATA}/${id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endforeach()

# One icon serves both editions; the PNGs are rendered from the SVG and committed, so building
# needs no renderer.
set(LEXMORIX_ICON io.github.lexmorix.Lexmorix)
install(FILES ${LEXMORIX_DATA}/icons/${LEXMORIX_ICON}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
  install(FILES ${LEXMORIX_DATA}/icons/${size}x${size}/${LEXMORIX_ICON}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The manual page and the history, compressed as Debian ships them (without a time stamp, so
# that every build makes the same bytes). One page serves both editions.
set(LEXMORIX_MAN ${CMAKE_CURRENT_BINARY_DIR}/man)
set(LEXMORIX_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz)
file(MAKE_DIRECTORY ${LEXMORIX_MAN})
foreach(pair "man/lexmorix.1;${LEXMORIX_MAN}/lexmorix.1.gz"
             "debian/changelog;${LEXMORIX_CHANGELOG}")
  list(GET pair 0 source)
  list(GET pair 1 compressed)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${LEXMORIX_DATA}/${source})
  execute_process(COMMAND gzip -9nc ${LEXMORIX_DATA}/${source} OUTPUT_FILE ${compressed}
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(CREATE_LINK lexmorix.1.gz ${LEXMORIX_MAN}/lexmorix-basic.1.gz SYMBOLIC)
install(FILES ${LEXMORIX_MAN}/lexmorix.1.gz ${LEXMORIX_MAN}/lexmorix-basic.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The licence and the history, where Debian looks for them, and what lintian need not report.
install(FILES ${LEXMORIX_DATA}/debian/copyright ${LEXMORIX_CHANGELOG}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${LEXMORIX_DATA}/debian/lexmorix.lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME lexmorix)

# The Debian package. dpkg-shlibdeps finds the linked libraries; the list below holds what it
# cannot see: what the program starts at run time, and the fonts nearest the window's designed
# ones (their fontconfig aliases map Arial and Comic Sans MS onto them). Qt's X11 platform
# plugin comes with libqt6gui6.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lexmorix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_PACKAGE_VENDOR "The lexmorix developers")
set(CPACK_PACKAGE_CONTACT "The lexmorix developers <lexmorix@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "collect words, phrases and slang with their meanings")

# The package's version is the changelog's newest entry.
file(STRINGS ${LEXMORIX_DATA}/debian/changelog newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^lexmorix \\(${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}\\) ")
  message(FATAL_ERROR "data/debian/changelog must begin with the entry for "
                      "${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
endif()

# What the reduced edition lacks is read from the menu table, so the description cannot drift
# from it: every full-edition command or submenu, but not the items of such a submenu, and a
# menu of the menu bar by its items.
set(menu_table ${CMAKE_CURRENT_LIST_DIR}/../app/MainMenu.cpp)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${menu_table})
set(item "^ *{\"([^\"]*)\", \"([^\"]*)\", \"([^\"]*)\", [^,]+, true")
file(STRINGS ${menu_table} full_only REGEX "${item}")
set(submenus)
foreach(row IN LISTS full_only)
  string(REGEX MATCH "${item}" _ "${row}")
  if(NOT CMAKE_MATCH_1 STREQUAL "")
    list(APPEND submenus ${CMAKE_MATCH_2})
  endif()
endforeach()
set(lacking)
foreach(row IN LISTS full_only)
  string(REGEX MATCH "${item}" _ "${row}")
  string(REPLACE "&" "" caption "${CMAKE_MATCH_3}")
  if(NOT CMAKE_MATCH_1 STREQUAL "" AND NOT CMAKE_MATCH_1 IN_LIST submenus)
    list(APPEND lacking "\"${caption}\"")
  endif()
endforeach()
list(LENGTH lacking count)
if(count LESS 2)
  message(FATAL_ERROR "No full-edition commands found in ${menu_table}")
endif()
list(POP_BACK lacking last)
list(JOIN lacking ", " lacking)
set(description "A small window with two paired, auto-completing fields for collecting words, \
phrases, slang and sentences together with their meanings in plain list files. Holds two \
programs: lexmorix, the full edition, and lexmorix-basic, the reduced edition without \
${lacking} and ${last}.")
# Lines of at most 72 characters.
string(REPLACE " " ";" words "${description}")
set(line)
foreach(word IN LISTS words)
  string(LENGTH "${line} ${word}" length)
  if("${line}" STREQUAL "")
    set(line "${word}")
  elseif(length GREATER 72)
    string(APPEND CPACK_PACKAGE_DESCRIPTION "${line}\n")
    set(line "${word}")
  else()
    string(APPEND line " ${word}")
  endif()
endforeach()
string(APPEND CPACK_PACKAGE_DESCRIPTION "${line}")
set(CPACK_VERBATIM_VARIABLES ON) # the captions are quoted

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON) # the build keeps its debug info; the package need not
# Stripping keeps the compiler's notes, which lintian finds unneeded.
set(CPACK_LEXMORIX_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/StripPackage.cmake)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils, fonts-liberation2, fonts-comic-neue")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
include(CPack)
