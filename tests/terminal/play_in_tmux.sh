#!/usr/bin/env bash
# Plays gulpquest-term for real in a detached tmux session of 80 x 30 and
# checks what the pane shows, the exit status, and that the terminal is
# given back: the shell's screen again, the cursor shown, keypad and line
# modes as before.
#
# Usage: play_in_tmux.sh PLAY GULPQUEST_TERM
#   quit       title, level screen, Escape and Y: status 0
#   interrupt  Ctrl+C on the title screen: ended by SIGINT (130)
#   terminate  kill on the level screen: ended by SIGTERM (143)
#   hangup     SIGHUP on the title screen: ended by it (129)
#   crash      SIGABRT on the title screen: the terminal is reset at once (134)
#   resize     started too small: a note, then the title once there is room
# Exits 77 (skipped) when tmux is not installed.
set -u
play=$1
game=$2
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }

work=$(mktemp -d)
# A server of its own, its socket in the work folder: nothing outlives the test.
tmux_() { tmux -S "$work/tmux" -f /dev/null "$@"; }
trap 'tmux_ kill-server 2>/dev/null; rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP
export LC_ALL=C.UTF-8 TERM=${TERM:-xterm}

fail() {
  echo "FAIL ($play): $*"
  echo "--- the pane:"
  tmux_ capture-pane -p -t play 2>/dev/null
  echo "--- standard error:"
  cat "$work/err" 2>/dev/null
  exit 1
}

# The pane's shell records its line modes around the game, the game's
# process id and its exit status, then stays so the pane can be read.
cat >"$work/run.sh" <<RUN
trap : INT TERM HUP
ulimit -c 0
echo "shell before the game"
stty -g >"$work/modes.before"
sh -c 'echo \$\$ >"$work/pid"; exec "\$0" 2>"$work/err"' "$game"
echo \$? >"$work/status.tmp" && mv "$work/status.tmp" "$work/status"
stty -g >"$work/modes.after"
exec sleep 600
RUN

# Polls the pane (in 50 ms steps, up to 20 s) until a line holds the text.
wait_for_text() {
  local text=$1
  for _ in $(seq 400); do
    tmux_ capture-pane -p -t play | grep -qF -- "$text" && return 0
    sleep 0.05
  done
  fail "the pane never showed \"$text\""
}

# The pane's row (from 0) comes to be the grid's row `row` (from 1) holding
# the text from the grid's first column: the grid is centred. (A paint
# that meets the game halfway through a screen is put right by the next.)
expect_grid_row() {
  local row=$1 text=$2 top=$(((30 - 25) / 2)) left=$(((80 - 40) / 2))
  local line
  for _ in $(seq 400); do
    line=$(tmux_ capture-pane -p -t play | sed -n "$((top + row))p")
    [[ "${line:0:left}" =~ ^\ *$ && "${line:left}" == "$text"* ]] && return 0
    sleep 0.05
  done
  fail "grid row $row is \"$line\", not \"$text\" from column $((left + 1))"
}

wait_for_status() {
  for _ in $(seq 400); do
    [[ -f $work/status ]] && return 0
    sleep 0.05
  done
  fail "the game did not end"
}

expect_given_back() {
  local expected=$1 status
  wait_for_status
  status=$(cat "$work/status")
  [[ $status == "$expected" ]] || fail "exit status $status, not $expected"
  local modes
  modes=$(tmux_ display -p -t play '#{alternate_on} #{cursor_flag} #{keypad_cursor_flag}')
  [[ $modes == "0 1 0" ]] || fail "alternate screen, cursor shown, keypad: \"$modes\", not \"0 1 0\""
  cmp -s "$work/modes.before" "$work/modes.after" || fail "the line modes were not put back"
  tmux_ capture-pane -p -t play | grep -qF "shell before the game" || fail "the shell's screen did not come back"
  ! tmux_ capture-pane -p -t play | grep -qF "Gulpquest" || fail "the game's screen is still showing"
  [[ ! -s $work/err ]] || fail "the game wrote to standard error"
}

start() {
  local columns=$1 rows=$2
  tmux_ new-session -d -s play -x "$columns" -y "$rows" "sh $work/run.sh" || fail "tmux cannot start a session"
}

title_shows() {
  wait_for_text "Press any key to begin."
  expect_grid_row 1 "Gulpquest"
  expect_grid_row 4 "Control Pelto ☺ with the arrow keys."
  expect_grid_row 12 "Press any key to begin."
  [[ $(tmux_ display -p -t play '#{alternate_on} #{cursor_flag}') == "1 0" ]] ||
    fail "the game should draw on the alternate screen with the cursor hidden"
}

level_shows() {
  tmux_ send-keys -t play x
  wait_for_text "(Press any key to begin)"
  expect_grid_row 1 "╔═════════════╣ Level 1 ╠"
}

case $play in
  quit)
    start 80 30
    title_shows
    level_shows
    tmux_ send-keys -t play Escape
    wait_for_text "Are you sure? (Y/N)"
    tmux_ send-keys -t play y
    expect_given_back 0
    ;;
  interrupt)
    start 80 30
    title_shows
    tmux_ send-keys -t play C-c
    expect_given_back 130
    ;;
  terminate)
    start 80 30
    title_shows
    level_shows
    kill -TERM "$(cat "$work/pid")"
    expect_given_back 143
    ;;
  hangup | crash)
    start 80 30
    title_shows
    if [[ $play == hangup ]]; then signal=HUP status=129; else signal=ABRT status=134; fi
    kill -"$signal" "$(cat "$work/pid")"
    expect_given_back "$status"
    ;;
  resize)
    start 30 10
    wait_for_text "Please enlarge the terminal"
    tmux_ resize-window -t play -x 80 -y 30
    title_shows
    tmux_ send-keys -t play Escape
    wait_for_text "(Press any key to begin)"
    kill -TERM "$(cat "$work/pid")"
    expect_given_back 143
    ;;
  *)
    echo "unknown play \"$play\""
    exit 2
    ;;
esac
echo "ok ($play)"
