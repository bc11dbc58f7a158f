# Makes the Debian package of a build in a folder of its own and checks it with lintian: no error, no warning and
# no note. Its changelog must name the version the package has.
# cmake -DBUILD_DIR=... -DLINTIAN=/usr/bin/lintian -P check_package.cmake
set(out ${BUILD_DIR}/package-check)
file(REMOVE_RECURSE ${out})
execute_process(COMMAND ${CMAKE_CPACK_COMMAND} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${out}
  RESULT_VARIABLE failed OUTPUT_VARIABLE log ERROR_VARIABLE log)
file(GLOB package ${out}/*.deb)
if(failed OR NOT package)
  message(FATAL_ERROR "cpack made no package:\n${log}")
endif()

# Notes count too: a program built without Debian's hardening is only noted (hardening-no-bindnow, ...).
execute_process(COMMAND ${LINTIAN} --display-info --fail-on error,warning,info ${package}
  RESULT_VARIABLE failed OUTPUT_VARIABLE tags ERROR_QUIET)
if(failed)
  message(FATAL_ERROR "lintian finds fault with ${package}:\n${tags}")
endif()

execute_process(COMMAND dpkg-deb --field ${package} Version OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND dpkg-deb --fsys-tarfile ${package}
  COMMAND tar -xO ./usr/share/doc/gulpquest/changelog.gz
  COMMAND gzip -dc
  OUTPUT_VARIABLE changelog)
if(NOT changelog MATCHES "^gulpquest \\(${version}\\) ")
  string(REGEX MATCH "^[^\n]*" top "${changelog}")
  message(FATAL_ERROR "the package is version ${version}, but its changelog begins: ${top}")
endif()
file(REMOVE_RECURSE ${out})
