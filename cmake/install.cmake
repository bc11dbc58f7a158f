# Installs Gulpquest like any desktop game, and packages the same files as a .deb:
#   cmake --install <build> [--prefix DIR]      the game, its desktop entry, icons, metainfo and manual page
#   cd <build> && cpack -G DEB                   gulpquest_<version>_<arch>.deb
include(GNUInstallDirs)

# One reverse-DNS id names the desktop entry, the icon and the metainfo.
set(GULPQUEST_APP_ID io.github.gulpquest.Gulpquest)
set(GULPQUEST_RELEASE_DATE 2026-12-22)  # the release day of PROJECT_VERSION
set(GULPQUEST_LICENSE "MIT AND CC-BY-SA-4.0")  # SPDX: the code, and the glyph table from the font
# Who answers for the package; a packager who builds it for others puts their own name here.
set(GULPQUEST_MAINTAINER "Gulpquest developers <gulpquest@users.noreply.github.com>"
  CACHE STRING "Maintainer of the Debian package and signer of its changelog")
set(GULPQUEST_DATA ${PROJECT_BINARY_DIR}/data)

install(TARGETS gulpquest RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Desktop entry and AppStream metainfo.
configure_file(data/${GULPQUEST_APP_ID}.metainfo.xml.in ${GULPQUEST_DATA}/${GULPQUEST_APP_ID}.metainfo.xml @ONLY)
install(FILES data/${GULPQUEST_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${GULPQUEST_DATA}/${GULPQUEST_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual page, gzipped as Debian ships them.
configure_file(data/gulpquest.6.in ${GULPQUEST_DATA}/gulpquest.6 @ONLY)
find_program(GZIP_PROGRAM gzip)
if(GZIP_PROGRAM)
  add_custom_command(OUTPUT ${GULPQUEST_DATA}/gulpquest.6.gz
    COMMAND ${GZIP_PROGRAM} -9 -n -f -k ${GULPQUEST_DATA}/gulpquest.6
    DEPENDS ${GULPQUEST_DATA}/gulpquest.6
    COMMENT "Compressing the manual page" VERBATIM)
  add_custom_target(manual_page ALL DEPENDS ${GULPQUEST_DATA}/gulpquest.6.gz)
  set(GULPQUEST_MAN_PAGE gulpquest.6.gz)
else()
  set(GULPQUEST_MAN_PAGE gulpquest.6)
endif()
install(FILES ${GULPQUEST_DATA}/${GULPQUEST_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The icon: Pelto's glyph drawn by make_icon at build time, at the usual sizes and as one SVG.
if(TARGET make_icon)
  set(icon_files)
  foreach(size 16 32 48 64 128 256)
    set(icon ${PROJECT_BINARY_DIR}/icons/hicolor/${size}x${size}/apps/${GULPQUEST_APP_ID}.png)
    add_custom_command(OUTPUT ${icon}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/icons/hicolor/${size}x${size}/apps
      COMMAND make_icon ${icon} ${size}
      DEPENDS make_icon VERBATIM)
    list(APPEND icon_files ${icon})
  endforeach()
  set(icon ${PROJECT_BINARY_DIR}/icons/hicolor/scalable/apps/${GULPQUEST_APP_ID}.svg)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/icons/hicolor/scalable/apps
    COMMAND make_icon ${icon}
    DEPENDS make_icon VERBATIM)
  list(APPEND icon_files ${icon})
  add_custom_target(icons ALL DEPENDS ${icon_files})
  install(DIRECTORY ${PROJECT_BINARY_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
endif()

install(FILES README.md docs/FONT-ATTRIBUTION.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Both licences in Debian's machine-readable form, and the release history as a Debian changelog, gzipped
# reproducibly (-n) at the highest level, as Debian wants it.
install(FILES data/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
configure_file(data/changelog.in ${GULPQUEST_DATA}/changelog @ONLY)
if(GZIP_PROGRAM)
  add_custom_command(OUTPUT ${GULPQUEST_DATA}/changelog.gz
    COMMAND ${GZIP_PROGRAM} -9 -n -f -k ${GULPQUEST_DATA}/changelog
    DEPENDS ${GULPQUEST_DATA}/changelog
    COMMENT "Compressing the changelog" VERBATIM)
  add_custom_target(changelog ALL DEPENDS ${GULPQUEST_DATA}/changelog.gz)
  set(GULPQUEST_CHANGELOG changelog.gz)
else()
  set(GULPQUEST_CHANGELOG changelog)
endif()
install(FILES ${GULPQUEST_DATA}/${GULPQUEST_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The same rules make the Debian package; dpkg-shlibdeps finds the libraries it needs at run time.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gulpquest)
set(CPACK_PACKAGE_VENDOR "Velm")
set(CPACK_PACKAGE_CONTACT "${GULPQUEST_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade game: eat all the food while the monsters hunt you")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Pelto, the hero, walks a walled playfield and must eat every food item on\n"
    "it while monsters wander and hunt him. He can drop time bombs that clear a\n"
    "5 x 5 square, killing the monsters inside. Every level brings more food and\n"
    "more monsters. Drawn in code page 437 characters on a 320 x 200, 16-colour\n"
    "screen: full screen, in a window or in a terminal.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# Debian keeps games in /usr/games and its large documents gzipped: the package's own step moves the program
# there from the installed bin and compresses them.
set(CPACK_GULPQUEST_BINDIR ${CMAKE_INSTALL_BINDIR})
set(CPACK_GULPQUEST_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_GULPQUEST_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian_layout.cmake)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)

# Checks of what gets installed: the data files by their own validators (when installed) and the installed tree.
if(GULPQUEST_TESTS)
  find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
  if(DESKTOP_FILE_VALIDATE)
    add_test(NAME desktop_entry COMMAND ${DESKTOP_FILE_VALIDATE} ${PROJECT_SOURCE_DIR}/data/${GULPQUEST_APP_ID}.desktop)
  endif()
  find_program(APPSTREAMCLI appstreamcli)
  if(APPSTREAMCLI)
    add_test(NAME metainfo COMMAND ${APPSTREAMCLI} validate --no-net ${GULPQUEST_DATA}/${GULPQUEST_APP_ID}.metainfo.xml)
  endif()
  find_program(GROFF groff)
  if(GROFF)
    add_test(NAME manual_page COMMAND ${GROFF} -man -ww -z ${GULPQUEST_DATA}/gulpquest.6)
    set_tests_properties(manual_page PROPERTIES FAIL_REGULAR_EXPRESSION "warning|error")
  endif()
  if(TARGET make_icon)
    set(icons_built ON)
  else()
    set(icons_built OFF)
  endif()
  add_test(NAME install_layout COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DAPP_ID=${GULPQUEST_APP_ID}
    -DICONS=${icons_built} -DMAN_PAGE=${GULPQUEST_MAN_PAGE} -DCHANGELOG=${GULPQUEST_CHANGELOG}
    -P ${PROJECT_SOURCE_DIR}/cmake/check_install.cmake)
  set_tests_properties(install_layout PROPERTIES RESOURCE_LOCK install_tree)
  # The Debian package, checked by Debian's own checker: from an optimised, hardened build, as it is released.
  find_program(LINTIAN lintian)
  if(LINTIAN AND GULPQUEST_HARDENED AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
    add_test(NAME debian_package COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DLINTIAN=${LINTIAN}
      -P ${PROJECT_SOURCE_DIR}/cmake/check_package.cmake)
    set_tests_properties(debian_package PROPERTIES RESOURCE_LOCK install_tree)
  endif()
endif()
