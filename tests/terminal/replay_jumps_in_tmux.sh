#!/usr/bin/env bash
# The replay viewer's level keys in the real program in a terminal, in a
# detached tmux session: a long-play game that gets to level 3 (made by
# gulpquest-level-recording) replays with --terminal --replay; ] shows level
# 2's first screen, [ level 1's again (replayed from the start), 3 and Enter
# level 3's, and the line below the picture names the keys. Escape ends
# with 0 and gives the terminal back as it was.
#
# Usage: replay_jumps_in_tmux.sh GAME LEVEL_RECORDING_MAKER
set -euo pipefail
game=$1
maker=$2
play=replay_jumps
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }

work=$(mktemp -d)
tmux_() { tmux -S "$work/tmux" -f /dev/null "$@"; }
trap 'tmux_ kill-server 2>/dev/null; rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP
export LC_ALL=C.UTF-8 TERM=${TERM:-xterm}
# shellcheck source=tests/terminal/pane_text.sh
source "$(dirname "${BASH_SOURCE[0]}")/pane_text.sh"

"$maker" "$work/game.rec" 3 || { echo "no long-play game got to level 3"; exit 1; }
cat >"$work/run.sh" <<RUN
stty -g >"$work/modes.before"
$game --terminal --replay $work/game.rec 2>"$work/err"
echo \$? >"$work/status.tmp" && mv "$work/status.tmp" "$work/status"
stty -g >"$work/modes.after"
exec sleep 600
RUN
tmux_ new-session -d -s play -x 100 -y 30 "bash $work/run.sh" || fail "tmux cannot start a session"

# The frame's top row names the level; its first screen waits for a key.
level_start_shows() {
  local pane
  for _ in $(seq 400); do
    pane=$(tmux_ capture-pane -p -t play)
    grep -qF "╣ Level $1 ╠" <<<"$pane" && grep -qF "(Press any key to begin)" <<<"$pane" && return 0
    sleep 0.05
  done
  fail "level $1's first screen never showed"
}

wait_for_text "╣ Level 1 ╠"
wait_for_text "] and [ level, digits Enter"
tmux_ send-keys -t play ']'
level_start_shows 2
tmux_ send-keys -t play '['
level_start_shows 1
tmux_ send-keys -t play 3 Enter
level_start_shows 3
tmux_ send-keys -t play Escape
for _ in $(seq 200); do
  [[ -f $work/status ]] && break
  sleep 0.05
done
[[ -f $work/status ]] || fail "the replay did not end"
[[ $(cat "$work/status") == 0 ]] || fail "exit status $(cat "$work/status"), not 0"
for _ in $(seq 100); do
  [[ -f $work/modes.after ]] && break
  sleep 0.05
done
cmp -s "$work/modes.before" "$work/modes.after" || fail "the terminal's modes were not given back"
echo "PASS ($play)"
