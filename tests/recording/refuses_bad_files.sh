#!/usr/bin/env bash
# The real program, given recordings it cannot play or a file it may not
# write: one line on standard error naming the file (and the line), status
# 1, no file made or changed, and no screen opened (there is neither a display nor a terminal here,
# so a program that tried would say that instead).
#
# Usage: refuses_bad_files.sh GULPQUEST
set -u
game=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

header=$'gulpquest recording 1\ngame 1.0.0\nfront terminal\ncommand --terminal\n'

# NAME CONTENTS WORDS [OPTION]: the file holds CONTENTS; stderr must hold WORDS.
refused() {
  local name=$1 contents=$2 words=$3 option=${4:---replay} status
  printf '%s' "$contents" >"$work/$name"
  env -u DISPLAY -u WAYLAND_DISPLAY "$game" "$option" "$work/$name" </dev/null >"$work/out" 2>"$work/err"
  status=$?
  if ((status != 1)) || [[ $(wc -l <"$work/err") != 1 ]] || ! grep -qF -- "$words" "$work/err"; then
    echo "FAIL ($name): status $status, standard error: $(cat "$work/err")"
    failures=$((failures + 1))
  fi
}

refused not_a_recording $'P6\n320 200\n' "line 1: this is not a Gulpquest recording"
refused other_version $'gulpquest recording 7\n' "line 1: the recording is in format version 7"
refused truncated_line "$header+1874954"$'\n1\n+\n' "line 7: \"+\" is not a clock step"
refused wrong_number "$header+18x4954"$'\n' "line 5: \"+18x4954\" is not a clock step"
refused bad_key "$header+1874954"$'\n^Z\n' "line 6: \"^Z\" is not a key the game can read"
refused hostile_line "$header$(head -c 100000 /dev/zero | tr '\0' 7)"$'\n' "line 5: the line is longer than"
refused existing_file "$header" "the file exists already (--force writes over it)" --record
cmp -s <(printf '%s' "$header") "$work/existing_file" || {
  echo "FAIL: --record changed a file that was there"
  failures=$((failures + 1))
}
# A FIFO is refused at once: nothing waits for its other end. TIMEOUT ends
# a game that hangs in its open().
mkfifo "$work/fifo"
for option in --replay "--force --record"; do
  # shellcheck disable=SC2086
  timeout 10 env -u DISPLAY -u WAYLAND_DISPLAY "$game" $option "$work/fifo" </dev/null >/dev/null 2>"$work/err"
  status=$?
  if ((status != 1)) || [[ $(wc -l <"$work/err") != 1 ]] || ! grep -qF "$work/fifo: not a plain file" "$work/err"; then
    echo "FAIL (fifo, $option): status $status, standard error: $(cat "$work/err")"
    failures=$((failures + 1))
  fi
done
# A start that fails (no display, no terminal) leaves no file behind, and
# with --force the old one as it was.
printf 'kept\n' >"$work/old.rec"
for option in "--record $work/new.rec" "--force --record $work/old.rec"; do
  # shellcheck disable=SC2086
  env -u DISPLAY -u WAYLAND_DISPLAY "$game" $option </dev/null >/dev/null 2>"$work/err"
  status=$?
  if ((status != 1)) || [[ -e $work/new.rec ]] || [[ $(cat "$work/old.rec") != kept ]]; then
    echo "FAIL (failed start, $option): status $status, the file was touched; standard error: $(cat "$work/err")"
    failures=$((failures + 1))
  fi
done
env -u DISPLAY "$game" --record "$work/no/such/folder/game.txt" </dev/null >/dev/null 2>"$work/err"
status=$?
if ((status != 1)) || ! grep -qF "cannot record to $work/no/such/folder/game.txt" "$work/err"; then
  echo "FAIL (unwritable): status $status, standard error: $(cat "$work/err")"
  failures=$((failures + 1))
fi
((failures == 0)) && echo "every bad file was refused"
exit $((failures > 0))
