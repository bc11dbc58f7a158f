#!/usr/bin/env bash
# --help and --version answer on standard output with status 0, with no
# display and no terminal; --help names --terminal, says it plays in any
# locale and that the close button asks nothing, and names --daily. A
# misspelt option is refused at once, with the usage line and status 2, and
# so is a day it cannot play, in one line.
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
check "--help says the close button asks nothing" grep -qF -- "close button and Alt+F4 ask nothing" <<<"$help"
check "--help is at most 80 columns wide" test "$(awk '{ if (length > n) n = length } END { print n }' <<<"$help")" -le 80
for word in --recrod --termnal --record-game --forc; do
  refused=$(env -u DISPLAY -u WAYLAND_DISPLAY "$game" "$word" game.rec </dev/null 2>&1 >/dev/null)
  status=$?
  check "$word ends with 2" test $status -eq 2
  check "$word is named, then the usage" test "$refused" = "gulpquest: unknown option $word
$(sed -n '/^$/q; p' <<<"$help")"
done
check "--help names --daily" grep -qE -- '^ +--daily\[=N\] +lay out every level' <<<"$help"
for day in '' -1 2932897 12x 3.5; do
  refused=$(env -u DISPLAY -u WAYLAND_DISPLAY -u TERM "$game" --terminal "--daily=$day" </dev/null 2>&1)
  status=$?
  check "--daily=$day ends with 2" test "$status" -eq 2
  check "--daily=$day is one line naming the day" \
    test "$(wc -l <<<"$refused")" -eq 1 -a "${refused#gulpquest: --daily=$day: the day must be}" != "$refused"
done
usage=$(sed -n '/^$/q; p' <<<"$help")
for option in --daily --seed --witness --player --key --replay; do
  check "the usage names $option" grep -qF -- "$option" <<<"$usage"
done
for seed in '' -1 9007199254740992 12x 3.5; do
  refused=$(env -u DISPLAY -u WAYLAND_DISPLAY -u TERM "$game" --terminal "--seed=$seed" </dev/null 2>&1)
  status=$?
  check "--seed=$seed ends with 2" test "$status" -eq 2
  check "--seed=$seed is one line naming the seed" \
    test "$(wc -l <<<"$refused")" -eq 1 -a "${refused#gulpquest: --seed=$seed: the seed must be}" != "$refused"
done
refused=$(env -u DISPLAY -u WAYLAND_DISPLAY -u TERM "$game" --terminal --seed=5 --daily </dev/null 2>&1)
check "--seed and --daily together end with 2" test $? -eq 2
check "--seed and --daily together are refused in one line" test "$(wc -l <<<"$refused")" -eq 1
exit $((failures > 0))
