# Install rules for both editions and their desktop integration, and the Debian package.
include(GNUInstallDirs)

install(TARGETS lexmorix lexmorix-basic RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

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

# The Debian package. dpkg-shlibdeps finds the linked libraries; the list below holds what it
# cannot see: what the program loads or starts at run time, and the fonts nearest the window's
# designed ones (their fontconfig aliases map Arial and Comic Sans MS onto them).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lexmorix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The lexmorix developers")
set(CPACK_PACKAGE_CONTACT "The lexmorix developers <lexmorix@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "collect words, phrases and slang with their meanings")
set(CPACK_PACKAGE_DESCRIPTION
    "A small window with two paired, auto-completing fields for collecting\n\
words, phrases, slang and sentences together with their meanings in plain\n\
list files. Holds two programs: lexmorix, the full edition, and\n\
lexmorix-basic, the reduced edition without the web, contact and timer\n\
commands.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON) # the build keeps its debug info; the package need not
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, xdg-utils, fonts-liberation2, fonts-comic-neue")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
include(CPack)
