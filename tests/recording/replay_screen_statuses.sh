#!/usr/bin/env bash
# gulpquest-replay-screen tells a script how each replay went by its status
# alone: 0 for a game replayed to its end, 3 for a recording cut off (its
# last printed line names the recording's last line), 1 for a file it
# cannot play or a replay that parts; --help prints the usage with 0.
#
# Usage: replay_screen_statuses.sh GULPQUEST_REPLAY_SCREEN GULPQUEST_SHOT
set -u
replay_screen=$1
shot=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

"$shot" --keys "t=0.5:space +0.5:space +0.3:right +0.3:esc +0.5:y" --until 10 --record "$work/whole.rec" \
  "$work/whole.png" || fail "gulpquest-shot did not record the game"
head -n 20 "$work/whole.rec" >"$work/cut.rec"
sed '0,/^check /s/^check .*/check 00000000/' "$work/whole.rec" >"$work/parting.rec"
first_check=$(grep -n -m 1 '^check ' "$work/whole.rec" | cut -d : -f 1)
printf 'gulpquest recording 9\n' >"$work/other.rec"

# NAME STATUS LAST-LINE [ARGUMENT...]: the status, and the last line printed
# (on standard output, else on standard error) matching LAST-LINE.
replays() {
  local name=$1 expected=$2 last=$3 status
  shift 3
  "$replay_screen" "$@" >"$work/out" 2>"$work/err"
  status=$?
  local printed
  printed=$(tail -n 1 "$work/out")
  [[ -s $work/err ]] && printed=$(tail -n 1 "$work/err")
  ((status == expected)) || fail "$name: status $status, not $expected ($printed)"
  [[ $printed =~ $last ]] || fail "$name: the last line is \"$printed\""
}

replays whole 0 '^ended 0$' "$work/whole.rec"
replays cut_off 3 '^the recording ends at line 20, before its game did \(it was cut off\)$' "$work/cut.rec"
replays parting 1 "line $first_check: the screen is not the one recorded" "$work/parting.rec"
replays other_version 1 'line 1: the recording is in format version 9' "$work/other.rec"
replays missing 1 'No such file or directory$' "$work/none.rec"
replays help 0 '^Usage: gulpquest-replay-screen ' --help
replays no_recording 1 '^Usage: gulpquest-replay-screen ' --png "$work/x.png"
((failures == 0)) && echo "every status was as documented"
exit $((failures > 0))
