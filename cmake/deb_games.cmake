# Run by cpack on the staged package, before it is packed: Debian's games live in /usr/games, and Debian strips
# programs of their symbols and of the compiler's notes (.comment, .note), as dh_strip does.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(root ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(bin ${root}/${CPACK_GULPQUEST_BINDIR})
set(games ${root}/games)
file(MAKE_DIRECTORY ${games})
file(RENAME ${bin}/gulpquest ${games}/gulpquest)
file(GLOB left ${bin}/*)
if(NOT left)
  file(REMOVE_RECURSE ${bin})
endif()
execute_process(COMMAND ${CPACK_GULPQUEST_STRIP} --strip-all --remove-section=.comment --remove-section=.note
  ${games}/gulpquest RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not strip ${games}/gulpquest")
endif()
