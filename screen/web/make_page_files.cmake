# Writes a built page's index.html, manifest, service worker, the board's
# style sheet and game.wasm.js into FOLDER, from the sources in SOURCE, once
# game.js, game.wasm and the icons are there. The version is a digest of all of them,
# so every build that changes a file has a version of its own.
#
# Usage: cmake -DSOURCE=DIR -DFOLDER=DIR -P make_page_files.cmake
set(digest "")
foreach(file ${FOLDER}/game.js ${FOLDER}/game.wasm ${FOLDER}/icon-192.png ${FOLDER}/icon-512.png
    ${FOLDER}/favicon.svg ${FOLDER}/favicon.png ${SOURCE}/index.html ${SOURCE}/manifest.webmanifest
    ${SOURCE}/service-worker.js ${SOURCE}/board.css)
  file(SHA256 ${file} file_digest)
  string(APPEND digest ${file_digest})
endforeach()
string(SHA256 digest "${digest}")
string(SUBSTRING "${digest}" 0 16 VERSION)
configure_file(${SOURCE}/index.html ${FOLDER}/index.html @ONLY)
configure_file(${SOURCE}/service-worker.js ${FOLDER}/service-worker.js @ONLY)
configure_file(${SOURCE}/manifest.webmanifest ${FOLDER}/manifest.webmanifest COPYONLY)
configure_file(${SOURCE}/board.css ${FOLDER}/board.css COPYONLY)
# game.wasm as a script, for a page opened from a file.
file(READ ${FOLDER}/game.wasm wasm HEX)
file(WRITE ${FOLDER}/game.wasm.js "// game.wasm, for a page opened from a file, which cannot fetch it.\nwindow.gulpquestWasm = '${wasm}';\n")
