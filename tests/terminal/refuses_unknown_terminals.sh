#!/usr/bin/env bash
# With TERM unset, unknown, or naming a terminal that cannot place its
# cursor, gulpquest --terminal explains in one line on standard error and
# ends with status 1, leaving standard output alone; it never falls back to
# the window. Without a display, plain gulpquest off a terminal does the same.
# Usage: refuses_unknown_terminals.sh GULPQUEST
set -u
game=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# expect_refusal DESCRIPTION WORDS COMMAND...: the command must end with 1
# and print exactly one line to standard error, containing WORDS.
expect_refusal() {
  local what=$1 words=$2
  shift 2
  "$@" </dev/null >"$work/out" 2>"$work/err"
  local status=$?
  local lines
  lines=$(wc -l <"$work/err")
  if [[ $status -ne 1 || $lines -ne 1 ]] || ! grep -qF "$words" "$work/err" || [[ -s $work/out ]]; then
    echo "FAIL $what: status $status, $lines line(s) on standard error:"
    cat "$work/err"
    echo "standard output: $(head -c 200 "$work/out" | od -c | head -3)"
    failures=$((failures + 1))
  else
    echo "ok   $what: $(cat "$work/err")"
  fi
}

expect_refusal "TERM unset" "gulpquest: TERM is not set" env -u TERM "$game" --terminal
expect_refusal "TERM empty" "TERM is not set" env TERM= "$game" --terminal
expect_refusal "TERM=dumb" "cannot move its cursor" env TERM=dumb "$game" --terminal
expect_refusal "TERM unknown" "is unknown" env TERM=no-such-terminal "$game" --terminal
expect_refusal "not a terminal" "must be a terminal" env TERM=xterm "$game" --terminal
expect_refusal "no display, not a terminal" "gulpquest: no display" env -u DISPLAY -u WAYLAND_DISPLAY "$game" -W
exit $((failures > 0))
