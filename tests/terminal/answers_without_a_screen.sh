#!/usr/bin/env bash
# --help and --version answer on standard output with status 0, with no
# display and no terminal; --help names --terminal and says it plays in
# any locale.
# Usage: answers_without_a_screen.sh GULPQUEST
set -u
game=$1
failures=0

check() {
  local what=$1
  shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what" && failures=$((failures + 1)); fi
}

help=$(env -u DISPLAY -u WAYLAND_DISPLAY -u TERM "$game" --help </dev/null 2>&1)
check "--help ends with 0" test $? -eq 0
check "--help names --terminal" grep -qE -- '^ +--terminal +play in the terminal$' <<<"$help"
check "--help names -W" grep -qE -- '^ +-W +play in a window$' <<<"$help"
check "--help says the terminal plays in any locale" grep -qF -- "The terminal plays in any locale" <<<"$help"
version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u TERM "$game" --terminal --version </dev/null 2>&1)
check "--version ends with 0" test $? -eq 0
check "--version is one line" grep -qxE 'gulpquest [0-9]+\.[0-9]+\.[0-9]+' <<<"$version"
exit $((failures > 0))
