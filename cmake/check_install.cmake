# Installs a build into a folder of its own and checks that every file a desktop expects of a game is there.
# cmake -DBUILD_DIR=... -DAPP_ID=... -DICONS=ON|OFF -DMAN_PAGE=gulpquest.6[.gz] -DCHANGELOG=changelog[.gz]
#   -P check_install.cmake
set(stage ${BUILD_DIR}/install-check)
file(REMOVE_RECURSE ${stage})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${stage} RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
  message(FATAL_ERROR "cmake --install failed")
endif()

set(expected
  bin/gulpquest
  share/applications/${APP_ID}.desktop
  share/metainfo/${APP_ID}.metainfo.xml
  share/man/man6/${MAN_PAGE}
  share/doc/gulpquest/FONT-ATTRIBUTION.md
  share/doc/gulpquest/copyright
  share/doc/gulpquest/${CHANGELOG})
if(ICONS)
  foreach(size 16 32 48 64 128 256)
    list(APPEND expected share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
  endforeach()
  list(APPEND expected share/icons/hicolor/scalable/apps/${APP_ID}.svg)
endif()
foreach(file ${expected})
  if(NOT EXISTS ${stage}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
# The terminal is gulpquest --terminal; no second program.
file(GLOB second_program ${stage}/bin/gulpquest-* ${stage}/share/man/man6/gulpquest-*)
if(second_program)
  message(FATAL_ERROR "installed besides gulpquest: ${second_program}")
endif()
file(READ ${stage}/share/applications/${APP_ID}.desktop entry)
if(NOT entry MATCHES "\nIcon=${APP_ID}\n" OR NOT entry MATCHES "\nExec=gulpquest\n")
  message(FATAL_ERROR "the desktop entry does not start gulpquest with its icon")
endif()
file(REMOVE_RECURSE ${stage})
