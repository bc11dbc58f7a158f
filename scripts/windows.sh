#!/usr/bin/env bash
# The Windows program, made and tested on Linux: SDL2 for Windows (built once,
# then kept in build/windows-sdl2/), the Linux tools the build and the tests
# use (build/ci), the windows preset's gulpquest.exe and zip, then
# tests/windows/windows_test.sh under wine and Xvfb.
#
# Usage: scripts/windows.sh [--no-test]
# The zip: build/windows/gulpquest-VERSION-windows-x64.zip
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${GULPQUEST_JOBS:-$(nproc)}

GULPQUEST_JOBS=$jobs bash scripts/windows_sdl2.sh
[[ -f build/ci/CMakeCache.txt ]] || cmake --preset ci >/dev/null
cmake --build --preset ci -j "$jobs" --target make_icon gulpquest-shot gulpquest-replay-screen
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
zip=$(ls build/windows/gulpquest-*-windows-x64.zip)
echo "$zip: $(stat -c %s "$zip") bytes"
[[ ${1:-} == --no-test ]] && exit 0
# A failing case leaves what it saw in build/windows/windows_test_CASE/.
(cd build/windows && bash ../../tests/windows/windows_test.sh "../../$zip" ../ci/tools)
