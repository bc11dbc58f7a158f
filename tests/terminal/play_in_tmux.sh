#!/usr/bin/env bash
# Plays gulpquest in the terminal for real, in a detached tmux session of
# 80 x 30, and checks what the pane shows, the exit status, and that the
# terminal is given back: the shell's screen again, the cursor shown, keypad
# and line modes as before.
#
# Usage: play_in_tmux.sh PLAY GULPQUEST
#   quit           --terminal: title, level screen, Escape and Y: status 0
#   interrupt      Ctrl+C on the title screen: ended by SIGINT (130)
#   terminate      kill on the level screen: ended by SIGTERM (143)
#   hangup         SIGHUP on the title screen: ended by it (129)
#   crash          SIGABRT on the title screen: the terminal is reset at once (134)
#   resize         started too small: a note, keys dropped, the title once there
#                  is room; too small again and back, the title again
#   held           a bomb dropped, the terminal made too small for 4 s: the
#                  game stood still, so the bomb is still counting when it
#                  is large enough again
#   fallback       -W but no display: the game in the terminal, quit
#   no_terminal    no display and standard input not a terminal: one line, 1
#   term_unset     no display and TERM unset: one line, 1
#   term_unset_asked  --terminal and TERM unset: one line, 1
#   record         --record: a few moves, Escape, then killed at the question;
#                  the file replays headless (REPLAY_SCREEN, a third argument)
#                  to the screen the pane showed, and --replay shows it again,
#                  its speed and its end said on the line below the picture
#   file_size_limit  --record under "ulimit -f 0": the game plays on, the line
#                  below the picture says at once why the recording failed,
#                  and Escape and Y end with 1, the reason on standard error
#                  and the terminal given back
#   c_locale       LC_ALL=C: the title, level 1 and a bomb with stand-ins and
#                  the terminal's line drawing; Escape and Y: status 0
#   lang_unset     the same with LANG and every LC_ variable unset
#   latin1         the same in a Latin-1 locale made here with localedef and
#                  shown through luit: what Latin-1 has (the monster's yen)
#                  shows as itself; skipped (77) without localedef or luit
#   daily          --daily twice, a moment apart: level 1 shows alike in both;
#                  the recording holds today's day and replays headless
#                  (REPLAY_SCREEN, a third argument) to the same screen
#   across_locales games recorded with LC_ALL=C and in UTF-8 (REPLAY_SCREEN
#                  a third argument), each replayed in the other locale: the
#                  same cells, only shown otherwise
# Exits 77 (skipped) when tmux is not installed.
set -u
play=$1
game=$2
replay_screen=${3:-}
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }

work=$(mktemp -d)
# A server of its own, its socket in the work folder: nothing outlives the test.
tmux_() { tmux -S "$work/tmux" -f /dev/null "$@"; }
trap 'tmux_ kill-server 2>/dev/null; rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP
export LC_ALL=C.UTF-8 TERM=${TERM:-xterm}
# shellcheck source=tests/terminal/pane_text.sh
source "$(dirname "${BASH_SOURCE[0]}")/pane_text.sh"


# The pane's shell records its line modes around the game, the game's
# process id and its exit status, then stays so the pane can be read.
# Arguments: the command line that starts the game, as shell words.
write_run_script() {
  cat >"$work/run.sh" <<RUN
trap : INT TERM HUP
ulimit -c 0
echo "shell before the game"
stty -g >"$work/modes.before"
( echo \$BASHPID >"$work/pid"; exec $* 2>"$work/err" )
echo \$? >"$work/status.tmp" && mv "$work/status.tmp" "$work/status"
stty -g >"$work/modes.after"
exec sleep 600
RUN
}

# Without a display: the window cannot open.
no_display="env -u DISPLAY -u WAYLAND_DISPLAY"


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

# Each text comes to fill a line of the pane on its own (blanks around it
# aside).
expect_pane_line() {
  local text pane
  for text in "$@"; do
    for _ in $(seq 400); do
      pane=$(tmux_ capture-pane -p -t play | sed 's/^ *//; s/ *$//')
      grep -qxF -- "$text" <<<"$pane" && break
      sleep 0.05
    done
    grep -qxF -- "$text" <<<"$pane" || fail "no line of the pane is \"$text\""
  done
}

wait_for_status() {
  for _ in $(seq 400); do
    [[ -f $work/status ]] && return 0
    sleep 0.05
  done
  fail "the game did not end"
}

expect_status() {
  local expected=$1 status
  wait_for_status
  status=$(cat "$work/status")
  [[ $status == "$expected" ]] || fail "exit status $status, not $expected"
}

# The terminal as it was before the game: the shell's screen, cursor and modes.
expect_terminal_as_before() {
  local modes
  modes=$(tmux_ display -p -t play '#{alternate_on} #{cursor_flag} #{keypad_cursor_flag}')
  [[ $modes == "0 1 0" ]] || fail "alternate screen, cursor shown, keypad: \"$modes\", not \"0 1 0\""
  cmp -s "$work/modes.before" "$work/modes.after" || fail "the line modes were not put back"
  # tmux reflows the shell's saved screen when the pane is resized under
  # the game; only then is it not the same as before.
  [[ $play == resize || $play == held ]] && return
  tmux_ capture-pane -p -t play | grep -qF "shell before the game" || fail "the shell's screen did not come back"
  ! tmux_ capture-pane -p -t play | grep -qF "Gulpquest" || fail "the game's screen is still showing"
}

expect_given_back() {
  expect_status "$1"
  expect_terminal_as_before
  [[ ! -s $work/err ]] || fail "the game wrote to standard error"
}

# Status 1 and one line on standard error holding the words; nothing drawn.
expect_refused() {
  local words=$1
  expect_status 1
  expect_terminal_as_before
  [[ $(wc -l <"$work/err") == 1 ]] || fail "standard error is not one line"
  grep -qF -- "$words" "$work/err" || fail "standard error does not say \"$words\""
}

# start COLUMNS ROWS [COMMAND...]: the game, --terminal unless told otherwise.
start() {
  local columns=$1 rows=$2
  shift 2
  if (($# == 0)); then set -- "$game" --terminal; fi
  write_run_script "$@"
  tmux_ new-session -d -s play -x "$columns" -y "$rows" "bash $work/run.sh" || fail "tmux cannot start a session"
}

title_shows() {
  wait_for_text "Press any key to begin."
  expect_grid_row 1 "Gulpquest"
  expect_grid_row 4 "Control Pelto ☺ with the arrow keys."
  expect_grid_row 12 "Press any key to begin."
  [[ $(tmux_ display -p -t play '#{alternate_on} #{cursor_flag}') == "1 0" ]] ||
    fail "the game should draw on the alternate screen with the cursor hidden"
}

# Whether a bomb's digit shows in the playfield.
bomb_shows() { playfield | grep -q '[123]'; }

# B, then a step: the bomb goes down on the cell left. A monster in the
# way stops the step, so every direction is tried in turn.
drop_bomb() {
  local direction
  tmux_ send-keys -t play b
  for direction in Up Down Left Right; do
    sleep 0.1
    tmux_ send-keys -t play "$direction"
    sleep 0.1
    bomb_shows && return 0
  done
  fail "no bomb was dropped"
}

level_shows() {
  tmux_ send-keys -t play x
  wait_for_text "(Press any key to begin)"
  expect_grid_row 1 "╔═════════════╣ Level 1 ╠"
}

# The pane as the terminal draws it: the line drawing's letters (between
# shift out and shift in) as the lines they are, colours dropped.
pane_drawn() {
  tmux_ capture-pane -p -e -t play | perl -CSD -ne '
    BEGIN { %line = (l => "\x{250C}", k => "\x{2510}", m => "\x{2514}", j => "\x{2518}", t => "\x{251C}",
                     u => "\x{2524}", w => "\x{252C}", v => "\x{2534}", n => "\x{253C}", q => "\x{2500}",
                     x => "\x{2502}") }
    s/\e\[[0-9;:]*m//g;
    my ($drawn, $lines) = ("", 0);
    for my $c (split //) {
      if ($c eq "\x0e") { $lines = 1 } elsif ($c eq "\x0f") { $lines = 0 }
      else { $drawn .= $lines && exists $line{$c} ? $line{$c} : $c }
    }
    print $drawn'
}

# Like expect_grid_row, on the pane as drawn.
expect_drawn_row() {
  local row=$1 text=$2 top=$(((30 - 25) / 2)) left=$(((80 - 40) / 2))
  local line
  for _ in $(seq 400); do
    line=$(pane_drawn | sed -n "$((top + row))p")
    [[ "${line:0:left}" =~ ^\ *$ && "${line:left}" == "$text"* ]] && return 0
    sleep 0.05
  done
  fail "grid row $row is drawn \"$line\", not \"$text\" from column $((left + 1))"
}

# The playfield (grid rows 2 to 21, columns 2 to 39) as drawn.
playfield() {
  local top=$(((30 - 25) / 2)) left=$(((80 - 40) / 2)) line
  pane_drawn | sed -n "$((top + 2)),$((top + 21))p" | while IFS= read -r line; do echo "${line:left+1:38}"; done
}

# The grid's 25 rows as the pane shows them, blanks at the ends trimmed.
pane_grid() {
  local top=$(((30 - 25) / 2)) left=$(((80 - 40) / 2))
  tmux_ capture-pane -p -t play | sed -n "$((top + 1)),$((top + 25))p" | cut -c$((left + 1))- | sed 's/ *$//'
}

# Escape until the quit question shows, waiting SECONDS each time. A monster
# may have caught Pelto meanwhile: a level prompt then takes a key first.
reach_the_question() {
  local seconds=$1
  for _ in 1 2 3 4 5; do
    tmux_ send-keys -t play Escape
    sleep "$seconds"
    tmux_ capture-pane -p -t play | grep -qF "Are you sure? (Y/N)" && break
    tmux_ send-keys -t play x
    sleep 0.3
  done
  wait_for_text "Are you sure? (Y/N)"
}

# Whether a monster has caught Pelto: his cell marked X, the red wipe's
# rows of stars, or a life gone.
pelto_caught() {
  grep -qF X <<<"$1" || grep -qx '\*\**' <<<"$1" || tmux_ capture-pane -p -t play | grep -qF "Lives: 2"
}

# A bomb dropped on level 1 counts down and goes off: its digits as they
# change, then the blast's stars (a square of them, not the rows of stars of
# the wipe). Fails, or returns 1 when a monster caught Pelto first.
bomb_goes_off() {
  local digits="" digit field direction
  tmux_ send-keys -t play b
  for direction in Up Down Left Right; do
    sleep 0.1
    tmux_ send-keys -t play "$direction"
    sleep 0.1
    field=$(playfield)
    pelto_caught "$field" && return 1
    grep -q '[123]' <<<"$field" && break
  done
  for _ in $(seq 120); do
    field=$(playfield)
    pelto_caught "$field" && return 1
    digit=$(grep -o '[123]' <<<"$field" | head -n 1)
    [[ -n $digit && $digit != "${digits: -1}" ]] && digits+=$digit
    if grep -qF '*' <<<"$field"; then
      # Counted down: at least two digits seen, each lower than the last.
      [[ $digits =~ ^3?2?1?$ && ${#digits} -ge 2 ]] || fail "the bomb counted \"$digits\", not down"
      return 0
    fi
    sleep 0.05
  done
  fail "the blast never showed (the bomb counted \"$digits\")"
}

# Plays where the locale cannot write the code page's glyphs: the title and
# level 1 with stand-ins and the frame as lines, a bomb counting down and
# going off (in a new game if a monster caught Pelto first), then Escape
# and Y. Arguments: how the monster shows, then the command line.
play_with_stand_ins() {
  local monster=$1 field
  shift
  start 80 30 "$@"
  wait_for_text "Press any key to begin."
  expect_grid_row 4 "Control Pelto @ with the arrow keys."
  expect_grid_row 6 "Eat all the food % to advance. (5 pts)"
  expect_grid_row 7 "Watch out for the monsters $monster. (10 pts)"
  ! tmux_ capture-pane -p -t play | grep -qF '?' || fail "the title shows a \"?\""
  tmux_ send-keys -t play x
  wait_for_text "(Press any key to begin)"
  expect_drawn_row 1 "┌$(printf '─%.0s' {1..13})┤ Level 1 ├$(printf '─%.0s' {1..14})┐"
  expect_drawn_row 22 "├$(printf '─%.0s' {1..38})┤"
  expect_drawn_row 24 "└$(printf '─%.0s' {1..38})┘"
  for row in $(seq 2 21) 23; do expect_drawn_row "$row" "│"; done
  ! pane_drawn | grep -qF '?' || fail "level 1 shows a \"?\""
  field=$(playfield)
  [[ $(grep -o '@' <<<"$field" | wc -l) == 1 ]] || fail "Pelto is not one \"@\" in the playfield"
  grep -qF '%' <<<"$field" || fail "no food \"%\" in the playfield"
  grep -qF "$monster" <<<"$field" || fail "no monster \"$monster\" in the playfield"
  [[ -z $(sed "s/[ @%]//g; s/$monster//g" <<<"$field" | tr -d '\n') ]] ||
    fail "the playfield holds more than Pelto, food and monsters"
  # In the glyphs' own colours: Pelto light green, food brown, monsters yellow.
  local colours
  colours=$(tmux_ capture-pane -p -e -t play)
  grep -qF $'\e[92m@' <<<"$colours" || fail "Pelto is not light green"
  grep -qF $'\e[33m%' <<<"$colours" || fail "the food is not brown"
  grep -qF $'\e[93m'"$monster" <<<"$colours" || fail "the monsters are not yellow"
  local attempt
  for attempt in 1 2 3 4; do
    tmux_ send-keys -t play x
    bomb_goes_off && break
    ((attempt < 4)) || fail "a monster caught Pelto before every bomb went off"
    kill -TERM "$(cat "$work/pid")"
    wait_for_status
    tmux_ kill-server
    rm -f "$work/status"
    start 80 30 "$@"
    wait_for_text "Press any key to begin."
    tmux_ send-keys -t play x
    wait_for_text "(Press any key to begin)"
  done
  reach_the_question 0.5
  tmux_ send-keys -t play y
  expect_given_back 0
}

# The grid's 25 rows as the terminal draws them, blanks at the ends trimmed.
drawn_grid() {
  local top=$(((30 - 25) / 2)) left=$(((80 - 40) / 2)) line
  pane_drawn | sed -n "$((top + 1)),$((top + 25))p" | while IFS= read -r line; do
    line=${line:left}
    echo "${line%"${line##*[! ]}"}"
  done
}

# Records a game in the locale, to LOCALE.rec: the title, a few moves on
# level 1, Escape, then killed at the question. What the terminal drew then
# goes to LOCALE.drawn, and what the headless replay ends on (the code
# page's characters) to LOCALE.cells.
record_in_locale() {
  local locale=$1
  tmux_ kill-server 2>/dev/null
  rm -f "$work/status"
  start 80 30 env LC_ALL="$locale" "$game" --terminal --record "$work/$locale.rec"
  wait_for_text "Press any key to begin."
  tmux_ send-keys -t play x
  wait_for_text "(Press any key to begin)"
  for key in Right Right Up b Left Left Down Down; do
    tmux_ send-keys -t play "$key"
    sleep 0.25
  done
  reach_the_question 1.5
  drawn_grid >"$work/$locale.drawn"
  kill -TERM "$(cat "$work/pid")"
  expect_status 143
  replays_cut_off "$work/$locale.rec" || fail "the $locale recording did not replay to where it was cut off"
  head -n 25 "$work/replayed" | sed 's/ *$//' >"$work/$locale.cells"
}

# A game killed in play: gulpquest-replay-screen replays its RECORDING to
# the end, says that it was cut off, naming its last line, and ends with 3.
replays_cut_off() {
  local replayed=0
  "$replay_screen" "$1" >"$work/replayed" 2>>"$work/err" || replayed=$?
  ((replayed == 3)) &&
    [[ $(tail -n 1 "$work/replayed") =~ ^"the recording ends at line "[0-9]+", before its game did (it was cut off)"$ ]]
}

# Replays RECORDING in the terminal with LC_ALL=LOCALE, four times as fast;
# what it draws at its last screen goes to the file SHOWN.
replay_in_locale() {
  local recording=$1 locale=$2 shown=$3
  tmux_ kill-server
  rm -f "$work/status"
  start 80 30 env LC_ALL="$locale" "$game" --terminal --replay "$recording"
  tmux_ send-keys -t play + +
  wait_for_text "Are you sure? (Y/N)"
  sleep 0.5
  drawn_grid >"$shown"
  tmux_ send-keys -t play x
  expect_status 0
}

case $play in
  across_locales)
    record_in_locale C
    record_in_locale C.UTF-8
    grep -qF "╔" "$work/C.cells" || fail "the C recording's cells are not the code page's"
    # The C recording shows in UTF-8 as any game does there, and in C as it did.
    replay_in_locale "$work/C.rec" C.UTF-8 "$work/shown"
    diff "$work/C.cells" "$work/shown" || fail "the C recording replays otherwise in UTF-8"
    replay_in_locale "$work/C.rec" C "$work/shown"
    diff "$work/C.drawn" "$work/shown" || fail "the C recording replays otherwise in C"
    # The UTF-8 recording shows in C with stand-ins and lines.
    replay_in_locale "$work/C.UTF-8.rec" C "$work/shown"
    grep -qF "┌" "$work/shown" && grep -qF "Are you sure? (Y/N)" "$work/shown" &&
      ! sed 's|Are you sure? (Y/N)||' "$work/shown" | grep -qF "?" ||
      fail "the UTF-8 recording does not replay in C with stand-ins: $(cat "$work/shown")"
    diff "$work/C.UTF-8.drawn" "$work/C.UTF-8.cells" || fail "the UTF-8 terminal did not draw the cells"
    ;;
  c_locale)
    play_with_stand_ins M env LC_ALL=C "$game" --terminal
    ;;
  lang_unset)
    play_with_stand_ins M env -u LC_ALL -u LC_CTYPE -u LC_MESSAGES -u LANG -u LANGUAGE "$game" --terminal
    ;;
  latin1)
    command -v luit >/dev/null || { echo "luit is not installed"; exit 77; }
    mkdir "$work/locales"
    localedef -i en_US -f ISO-8859-1 "$work/locales/en_US.ISO-8859-1" >/dev/null 2>&1 ||
      { echo "localedef cannot make a Latin-1 locale here"; exit 77; }
    play_with_stand_ins ¥ env LOCPATH="$work/locales" LC_ALL=en_US.ISO-8859-1 \
      luit -encoding ISO-8859-1 -- "$game" --terminal
    ;;
  record)
    start 80 30 "$game" --terminal --record "$work/game-w.rec"
    title_shows
    level_shows
    for key in Right Right Up b Left Left Down Down; do
      tmux_ send-keys -t play "$key"
      sleep 0.25
    done
    reach_the_question 1.5
    pane_grid >"$work/recorded"
    kill -TERM "$(cat "$work/pid")"
    expect_status 143
    grep -qx "command --terminal" "$work/game-w.rec" || fail "the game's command line is not \"--terminal\""
    replays_cut_off "$work/game-w.rec" || fail "the recording did not replay to where it was cut off"
    head -n 25 "$work/replayed" | sed 's/ *$//' | diff "$work/recorded" - || fail "the replay ends elsewhere"
    # Watched again, four times as fast: the same last screen, until a key.
    tmux_ kill-server
    rm -f "$work/status"
    start 80 30 "$game" --terminal --replay "$work/game-w.rec"
    wait_for_text "Replay of $work/game-w.rec: 1x"
    tmux_ send-keys -t play + +
    wait_for_text "Replay of $work/game-w.rec: 4x"
    wait_for_text "Are you sure? (Y/N)"
    wait_for_text "Replay of $work/game-w.rec: ended, any key closes it"
    pane_grid | diff "$work/recorded" - || fail "the replay in the terminal ends elsewhere"
    [[ ! -f $work/status ]] || fail "the replay did not wait for a key at its end"
    tmux_ send-keys -t play x
    expect_status 0
    grep -qF "before its game did" "$work/err" || fail "the replay did not say that the recording was cut off"
    ;;
  file_size_limit)
    # Standard error goes through a pipe to a reader started before the
    # limit, which is for the game's files only.
    printf 'exec 2> >(cat >&2)\nulimit -f 0\nexec "$@"\n' >"$work/limited.sh"
    start 80 30 bash "$work/limited.sh" "$game" --terminal --record "$work/limited.rec"
    title_shows
    wait_for_text "The recording is incomplete: it could not be written (File too large)"
    level_shows
    tmux_ send-keys -t play Escape
    wait_for_text "Are you sure? (Y/N)"
    tmux_ send-keys -t play y
    expect_status 1
    expect_terminal_as_before
    said="gulpquest: the recording $work/limited.rec is incomplete: it could not be written (File too large)"
    for _ in $(seq 40); do
      grep -qxF "$said" "$work/err" && break
      sleep 0.05
    done
    grep -qxF "$said" "$work/err" || fail "standard error does not say why the recording failed"
    ;;
  daily)
    for run in 1 2; do
      start 80 30 "$game" --terminal --daily --record "$work/daily-$run.rec"
      title_shows
      level_shows
      pane_grid >"$work/daily-$run"
      kill -TERM "$(cat "$work/pid")"
      expect_status 143
      tmux_ kill-server
      rm -f "$work/status"
      sleep 1.1 # the second game's clock, and so an ordinary game's seed, is another
    done
    diff "$work/daily-1" "$work/daily-2" || fail "two daily games of one day laid out level 1 otherwise"
    today=$(($(date -u +%s) / 86400))
    grep -qxE "command --terminal --daily=($today|$((today - 1)))" "$work/daily-1.rec" ||
      fail "the recording's command is not \"--terminal --daily=$today\": $(grep ^command "$work/daily-1.rec")"
    # Ended by a signal, the recording is cut off there: status 3.
    "$replay_screen" "$work/daily-1.rec" >"$work/replayed" 2>>"$work/err"
    [[ $? -eq 3 ]] || fail "the recording did not replay to where it was cut off"
    # A replay cut off at the level's start ends without its message: the layout is what counts.
    head -n 24 "$work/replayed" | sed 's/ *$//' | diff <(head -n 24 "$work/daily-1") - ||
      fail "the replay lays out otherwise"
    ;;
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
    start 60 20
    wait_for_text "Make the terminal at least 40 x 25."
    wait_for_text "It is 60 x 20."
    tmux_ send-keys -t play x # unseen, so dropped: the title still waits
    sleep 0.2
    tmux_ resize-window -t play -x 80 -y 30
    title_shows
    tmux_ resize-window -t play -x 16 -y 8
    expect_pane_line "Make the" "terminal at" "least 40 x 25." "It is 16 x 8."
    tmux_ resize-window -t play -x 80 -y 30
    title_shows
    level_shows
    kill -TERM "$(cat "$work/pid")"
    expect_given_back 143
    ;;
  held)
    start 80 30
    title_shows
    level_shows
    tmux_ send-keys -t play x
    drop_bomb
    tmux_ resize-window -t play -x 30 -y 10
    wait_for_text "It is 30 x 10."
    sleep 4 # longer than the bomb's three seconds
    tmux_ resize-window -t play -x 80 -y 30
    wait_for_text "Lives:"
    bomb_shows || fail "the bomb went off while the game could not be seen"
    kill -TERM "$(cat "$work/pid")"
    expect_given_back 143
    ;;
  fallback)
    start 80 30 $no_display "$game" -W # the window option means nothing in the terminal
    title_shows
    level_shows
    tmux_ send-keys -t play Escape
    wait_for_text "Are you sure? (Y/N)"
    tmux_ send-keys -t play Y
    expect_given_back 0
    ;;
  no_terminal)
    start 80 30 $no_display "$game" "</dev/null"
    expect_refused "gulpquest: no display"
    ;;
  term_unset)
    start 80 30 $no_display -u TERM "$game"
    expect_refused "TERM is not set"
    ;;
  term_unset_asked)
    start 80 30 env -u TERM "$game" --terminal
    expect_refused "gulpquest: TERM is not set"
    ;;
  *)
    echo "unknown play \"$play\""
    exit 2
    ;;
esac
echo "ok ($play)"
