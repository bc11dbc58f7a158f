#!/bin/bash
# The window front end as a player meets it: the real gulpquest on a virtual
# X server with a window manager, typed into with xdotool and photographed
# with ImageMagick. What the window shows is compared with gulpquest-shot's
# picture of the same screen, scaled by the window's whole factor.
#
# Usage: window_test.sh CASE GULPQUEST GULPQUEST_SHOT [X11_STORM [LEAK_CHECK]]
# X11_STORM floods the window with keys, close requests and resizes;
# LEAK_CHECK is the library that runs LeakSanitizer where the sanitizer
# build of the game ends. A failing case leaves its pictures and the game's
# output in window_test_CASE/ of the working directory.
set -u

case_name=$1
game=$2
shot=$3
storm=${4:-}
leak_check=${5:-}
here=$(cd "$(dirname "$0")" && pwd)

for tool in Xvfb openbox xdotool xprop xwininfo import compare convert; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP ($case_name): $tool is not installed"
    exit 77
  fi
done

# The virtual desktop: windows open at 3 x (960 x 600).
screen_width=1280
screen_height=1024
keep="$PWD/window_test_$case_name"
work=$(mktemp -d)
game_pid=""
helpers=()

cleanup() {
  [[ -n $game_pid ]] && kill "$game_pid" 2>/dev/null
  for pid in "${helpers[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL ($case_name): $*" >&2
  mkdir -p "$keep" && cp "$work"/*.png "$work"/*.txt "$keep"/ 2>/dev/null
  exit 1
}

# Repeats a command every 0.1 s until it succeeds or the seconds run out.
eventually() {
  local seconds=$1
  shift
  local tries=$((seconds * 10))
  while ((tries-- > 0)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# X commands may block on a window that has just gone; none may hang the test.
x() { timeout 5 "$@" </dev/null; }

display_ready() { [[ -s $work/display ]]; }
window_manager_ready() { x xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

start_x_server() {
  Xvfb -noreset -nolisten tcp -screen 0 "${screen_width}x${screen_height}x24" -displayfd 3 \
    3>"$work/display" >"$work/xvfb.txt" 2>&1 </dev/null &
  helpers+=($!)
  eventually 10 display_ready || fail "Xvfb did not start"
  export DISPLAY=":$(head -n 1 "$work/display")"
}

start_desktop() {
  start_x_server
  openbox >"$work/openbox.txt" 2>&1 </dev/null &
  helpers+=($!)
  eventually 10 window_manager_ready || fail "openbox did not start"
}

start_game() {
  "$game" "$@" >"$work/game_out.txt" 2>"$work/game_err.txt" </dev/null &
  game_pid=$!
}

# The game's window (its title says what a replay is doing, or how a
# witnessed game goes); SDL may replace its first one as the renderer starts.
window_id() { x xdotool search --onlyvisible --name '^Gulpquest( - .*)?$' 2>/dev/null | tail -n 1; }

# A game that has ended but not yet been waited for is a zombie.
game_running() {
  local state
  state=$(ps -o stat= -p "$game_pid" 2>/dev/null) && [[ $state != Z* ]]
}

capture_window() {
  local id
  id=$(window_id)
  [[ -n $id ]] && x import -window "$id" "$work/$1.png" 2>/dev/null
}

capture_screen() { x import -window root "$work/$1.png" 2>/dev/null; }

# Pixels that differ between two pictures of one size; a large number when
# they cannot be compared.
differing_pixels() {
  local count
  count=$(compare -metric AE "$1" "$2" null: 2>&1) || true
  [[ $count =~ ^[0-9]+$ ]] && echo "$count" || echo 999999999
}

# Root-mean-square difference in per cent, for the smooth 4:3 shape.
difference_percent() {
  local rmse
  rmse=$(compare -metric RMSE "$1" "$2" null: 2>&1 | sed -n 's/.*(\([0-9.e-]*\)).*/\1/p')
  [[ -n $rmse ]] && awk -v r="$rmse" 'BEGIN { printf "%d", r * 100 }' || echo 100
}

# gulpquest-shot's picture of a scripted screen: NAME SCALE [KEYS].
expect_shot() {
  "$shot" --scale "$2" --keys "${3:-}" "$work/$1.png" >/dev/null 2>&1 || fail "gulpquest-shot failed"
}

# A picture centred on a black area: NAME PICTURE WIDTH HEIGHT X Y.
expect_on_black() {
  convert -size "$3x$4" xc:black "$work/$2.png" -geometry "+$5+$6" -composite "$work/$1.png" ||
    fail "cannot compose $1"
}

# The bottom row of cells (row 25, the message line) at a scale, in a
# picture whose cells start $picture_top rows down (a witnessed game's
# window has room for its mark above and below them).
picture_top=0
crop_message_row() {
  local scale=$2 top=${3:-0}
  convert "$work/$1.png" -crop "$((320 * scale))x$((8 * scale))+0+$((192 * scale + top))" +repage "$work/$1_row25.png"
}

window_shows() {
  capture_window shown && (($(differing_pixels "$work/shown.png" "$work/$1.png") == 0))
}

screen_shows() {
  capture_screen shown && (($(differing_pixels "$work/shown.png" "$work/$1.png") == 0))
}

message_row_shows() {
  capture_window shown && crop_message_row shown 3 "$picture_top" &&
    (($(differing_pixels "$work/shown_row25.png" "$work/$1_row25.png") == 0))
}

# Escape until the quit question shows: a monster may have caught Pelto
# meanwhile, and a level prompt then takes a key first.
ask_quit() {
  for _ in 1 2 3 4 5; do
    press Escape
    eventually 2 message_row_shows question && return 0
    press x
    sleep 0.3
  done
  fail "Escape did not ask the quit question"
}

window_shows_roughly() {
  capture_window shown && (($(difference_percent "$work/shown.png" "$work/$1.png") < 4))
}

window_size_is() {
  local id
  id=$(window_id)
  [[ -n $id ]] && x xwininfo -id "$id" | grep -q "Width: $1" && x xwininfo -id "$id" | grep -q "Height: $2"
}

# Keys go to the focused window, as a player's would.
press() {
  local id
  id=$(window_id)
  [[ -n $id ]] || fail "no window to type into"
  x xdotool windowactivate --sync "$id" >/dev/null 2>&1
  x xdotool key --clearmodifiers "$@" || fail "xdotool could not press $*"
}

open_title_in_window() {
  start_desktop
  expect_shot title 3
  start_game -W
  eventually 15 window_shows title || fail "the window does not show the title screen at 3 x"
}

# The hidden pointer waits on the centre of the picture's last pixel.
pointer_on_last_pixel() {
  local info left top
  info=$(x xwininfo -id "$(window_id)") || return 1
  left=$(awk '/Absolute upper-left X/ { print $NF }' <<<"$info")
  top=$(awk '/Absolute upper-left Y/ { print $NF }' <<<"$info")
  x xdotool getmouselocation | grep -q "^x:$((left + 958)) y:$((top + 598)) "
}

case_title() {
  open_title_in_window
  window_size_is 960 600 || fail "the window is not 960 x 600"
  pointer_on_last_pixel || fail "the pointer is not on the picture's last pixel: $(x xdotool getmouselocation)"
}

case_typing() {
  open_title_in_window
  expect_shot level 3 "t=0.1:space"
  crop_message_row level 3
  press space
  eventually 5 message_row_shows level || fail "the space bar did not leave the title screen"
}

# --daily=N in the window: level 1 as gulpquest-shot lays out that day,
# whatever either clock started at.
case_daily() {
  start_desktop
  expect_shot title 3
  "$shot" --scale 3 --start 77 --args "--daily=20447" --keys "t=0.1:space" "$work/daily.png" >/dev/null 2>&1 ||
    fail "gulpquest-shot failed"
  start_game -W --daily=20447
  eventually 15 window_shows title || fail "the window does not show the title screen at 3 x"
  press space
  eventually 5 window_shows daily || fail "the window does not lay out level 1 as day 20447's"
}

case_close_request() {
  open_title_in_window
  expect_shot level 3 "t=0.1:close"
  crop_message_row level 3
  press alt+F4  # openbox asks the window to close
  eventually 5 message_row_shows level || fail "the close request did not reach the game as a key"
  game_running || fail "the close request ended the game"
  [[ -n $(window_id) ]] || fail "the close request closed the window"
}

game_ended() { ! game_running; }

case_quit() {
  open_title_in_window
  expect_shot question 3 "t=0.1:space +0.1:space +0.1:esc"
  crop_message_row question 3
  press space
  press space
  press Escape
  eventually 5 message_row_shows question || fail "Escape did not ask the quit question"
  press y
  eventually 15 game_ended || fail "Y did not end the game"
  wait "$game_pid"
  local status=$?
  game_pid=""
  ((status == 0)) || fail "the game ended with status $status"
  [[ -z $(window_id) ]] || fail "the window stayed open"
}

# SIGTERM ends the game at once with the signal's status; it is no close
# request. (A script's background jobs ignore SIGINT, so SIGTERM stands for
# both.)
case_terminate() {
  open_title_in_window
  kill -TERM "$game_pid"
  eventually 5 game_ended || fail "SIGTERM did not end the game"
  wait "$game_pid"
  local status=$?
  game_pid=""
  ((status == 128 + 15)) || fail "after SIGTERM the status was $status"
}

# SIGTERM or SIGHUP in the middle of a recorded game: the recording keeps
# the very last move, however soon after it the signal came, and the status
# is the signal's. (A script's background jobs ignore SIGINT, which the game
# then leaves ignored.) SIGKILL, which nothing can catch, stands for a crash:
# the lines are written every second, so a move made well over a second
# before it is kept too.
case_terminate_recording() {
  local signal number status
  start_desktop
  expect_shot title 3
  for signal in TERM HUP KILL; do
    start_game -W --record "$work/$signal.rec"
    eventually 15 window_shows title || fail "the window does not show the title screen at 3 x"
    press space
    sleep 0.3
    press space
    sleep 0.3
    press Right
    if [[ $signal == KILL ]]; then sleep 2.5; else sleep 0.3; fi
    kill -"$signal" "$game_pid"
    eventually 5 game_ended || fail "SIG$signal did not end the game"
    wait "$game_pid"
    status=$?
    game_pid=""
    number=$(kill -l "$signal")
    ((status == 128 + number)) || fail "after SIG$signal the status was $status"
    grep -qx R "$work/$signal.rec" || fail "SIG$signal: the recording lost the last move: $(tail -n 5 "$work/$signal.rec")"
    ! grep -q '^end' "$work/$signal.rec" || fail "SIG$signal: a game ended by a signal has an end line"
  done
}

# Past a file-size limit the recording fails at once: the title says why
# while the game plays on, and standard error again at its end, with 1.
case_record_fails() {
  local said="the recording $work/limited.rec is incomplete: it could not be written (File too large)"
  start_desktop
  expect_shot title 3
  # Standard error goes through a pipe to a reader started before the
  # limit, which is for the game's files only.
  (ulimit -f 0 && exec "$game" -W --record "$work/limited.rec") </dev/null >/dev/null 2> >(cat >"$work/game_err.txt") &
  game_pid=$!
  eventually 15 title_holds "The recording is incomplete: it could not be written (File too large)" ||
    fail "the title does not say why the recording failed: $(x xprop -id "$(window_id)" _NET_WM_NAME)"
  window_shows title || fail "the window does not show the title screen at 3 x"
  press space
  press space
  press Escape
  press y
  eventually 15 game_ended || fail "Escape and Y did not end the game"
  wait "$game_pid"
  local status=$?
  game_pid=""
  ((status == 1)) || fail "a game whose recording failed ended with status $status"
  eventually 5 grep -qxF "gulpquest: $said" "$work/game_err.txt" || fail "standard error: $(cat "$work/game_err.txt")"
}

title_holds() { x xprop -id "$(window_id)" _NET_WM_NAME 2>/dev/null | grep -qF -- "$1"; }

# Replays that end otherwise than as played say why on standard error once
# the window has closed: CONTENTS (after a header) STATUS WORDS; the one cut
# off keeps its last screen, its title saying so, until a key.
case_replay_endings() {
  local header=$'gulpquest recording 1\ngame 9.9.9\nfront window\ncommand -W\n' name contents expected words status
  start_desktop
  while IFS='|' read -r name contents expected words; do
    printf '%s%b' "$header" "$contents" >"$work/$name.rec"
    start_game -W --replay "$work/$name.rec"
    if [[ $name == cut_off ]]; then
      eventually 15 title_holds "Replay of $work/$name.rec: ended, any key closes it" ||
        fail "$name: the title does not say that the replay waits for a key: $(x xprop -id "$(window_id)" _NET_WM_NAME)"
      press x
    fi
    eventually 15 game_ended || fail "$name: the replay did not end"
    wait "$game_pid"
    status=$?
    game_pid=""
    ((status == expected)) || fail "$name: the status was $status, not $expected"
    grep -qF -- "$words" "$work/game_err.txt" || fail "$name: standard error does not say \"$words\": $(cat "$work/game_err.txt")"
  done <<'CASES'
parted|end 0\n|1|parts from the recording at frame 0, line 5
cut_off|+1874954\n|0|the recording ends at line 5, before its game did (it was cut off)
CASES
}

case_no_display() {
  env -u DISPLAY -u WAYLAND_DISPLAY "$game" -W >"$work/game_out.txt" 2>"$work/game_err.txt" </dev/null
  local status=$?
  ((status == 1)) || fail "without a display the status was $status"
  (($(wc -l <"$work/game_err.txt") == 1)) || fail "without a display it wrote more than one line"
  grep -q '^gulpquest: no display' "$work/game_err.txt" || fail "without a display it wrote: $(cat "$work/game_err.txt")"
}

# Full screen over the whole desktop, the picture centred at 4 x.
full_screen_title() {
  expect_shot title_4 4
  expect_on_black full title_4 "$screen_width" "$screen_height" 0 112
}

case_full_screen() {
  start_desktop
  expect_shot title 3
  full_screen_title
  start_game
  eventually 15 screen_shows full || fail "full screen does not show the title centred at 4 x"
  press F11
  eventually 5 window_size_is 960 600 || fail "F11 did not go to a window"
  eventually 5 window_shows title || fail "the window after F11 does not show the title screen"
  press alt+Return
  eventually 5 screen_shows full || fail "Alt+Enter did not go back to full screen (or a key reached the game)"
}

full_screen() { x xprop -id "$(window_id)" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_FULLSCREEN; }

case_held_toggle() {
  open_title_in_window
  full_screen_title
  x xdotool keydown F11 || fail "xdotool could not hold F11"
  eventually 5 full_screen || fail "a held F11 did not go to full screen"
  # The keyboard starts repeating after about 0.7 s; the repeats toggle nothing.
  for _ in {1..15}; do
    sleep 0.1
    full_screen || { x xdotool keyup F11; fail "a held F11 toggled more than once"; }
  done
  x xdotool keyup F11
  eventually 5 screen_shows full || fail "full screen after a held F11 does not show the title centred at 4 x"
}

case_shape() {
  open_title_in_window
  # 4:3 in 960 x 600: 640 x 480, the rows first tripled, then smoothed.
  convert "$work/title.png" -filter point -resize 640x600\! -filter triangle -resize 640x480\! "$work/tall.png"
  expect_on_black four_by_three tall 960 600 160 60
  press alt+a
  eventually 5 window_shows_roughly four_by_three || fail "Alt+A did not show the 4:3 shape"
  press alt+a
  eventually 5 window_shows title || fail "Alt+A did not go back to square pixels (or an a reached the game)"
}

case_resize() {
  open_title_in_window
  expect_shot title_2 2
  expect_on_black small title_2 700 500 30 50
  x xdotool windowsize "$(window_id)" 700 500 || fail "xdotool could not resize the window"
  eventually 5 window_shows small || fail "a 700 x 500 window does not show the title centred at 2 x"
}

window_open() { [[ -n $(window_id) ]]; }

# --record in the window: a few moves, Escape, then killed at the question.
# The file replays headless (REPLAY_SCREEN, the sixth argument) to the very
# picture the window showed, and --replay shows it again at its end, until a
# key.
case_record() {
  local replay_screen=${6:-} key status
  [[ -n $replay_screen ]] || fail "no gulpquest-replay-screen to replay with"
  start_desktop
  expect_shot title 3
  expect_shot question 3 "t=0.1:space +0.1:space +0.1:esc"
  crop_message_row question 3
  start_game -W --record "$work/game-w.rec"
  eventually 15 window_shows title || fail "the window does not show the title screen at 3 x"
  press space
  sleep 0.3
  press space
  for key in Right Right Up b Left Left Down Down; do
    press "$key"
    sleep 0.25
  done
  ask_quit
  capture_window recorded || fail "cannot photograph the window"
  kill -TERM "$game_pid"
  wait "$game_pid"
  game_pid=""
  grep -qx "command -W" "$work/game-w.rec" || fail "the game's command line is not \"-W\""
  # Killed at the question, the recording is cut off there: status 3.
  status=0
  "$replay_screen" --png "$work/replayed.png" --scale 3 "$work/game-w.rec" >"$work/replayed.txt" 2>&1 || status=$?
  ((status == 3)) || fail "the recording did not replay to where it was cut off: $(cat "$work/replayed.txt")"
  (($(differing_pixels "$work/recorded.png" "$work/replayed.png") == 0)) || fail "the replay ends elsewhere"
  # Watched again in the window, four times as fast.
  start_game -W --replay "$work/game-w.rec"
  eventually 15 window_open || fail "the replay opened no window"
  eventually 5 title_holds "Replay of $work/game-w.rec: 1x" || fail "the title does not say that a replay plays"
  press plus
  press plus
  eventually 5 title_holds "Replay of $work/game-w.rec: 4x" || fail "the title does not say the replay's speed"
  eventually 30 window_shows recorded || fail "the replay in the window ends elsewhere"
  eventually 5 title_holds "ended, any key closes it" || fail "the title does not say that the replay waits for a key"
  sleep 0.5
  game_running || fail "the replay did not wait for a key at its end"
  press x
  eventually 5 game_ended || fail "a key did not end the replay"
  wait "$game_pid"
  status=$?
  game_pid=""
  ((status == 0)) || fail "the replay ended with status $status"
}

# The 4:3 shape in a resized window: 640 x 480 centred in 700 x 500.
case_shape_resized() {
  open_title_in_window
  expect_shot title_2 2
  expect_on_black small title_2 700 500 30 50
  convert "$work/title.png" -filter point -resize 640x600\! -filter triangle -resize 640x480\! "$work/tall.png"
  expect_on_black four_by_three tall 700 500 30 10
  x xdotool windowsize "$(window_id)" 700 500 || fail "xdotool could not resize the window"
  eventually 5 window_shows small || fail "a 700 x 500 window does not show the title centred at 2 x"
  press alt+a
  eventually 5 window_shows_roughly four_by_three || fail "Alt+A in a 700 x 500 window did not show the 4:3 shape"
  press alt+a
  eventually 5 window_shows small || fail "Alt+A did not go back to square pixels in the resized window"
}

# Without a window manager to keep it larger, a window smaller than the
# picture shows the picture's middle.
case_tiny_window() {
  start_x_server
  expect_shot title 3
  expect_shot title_1 1
  convert "$work/title_1.png" -crop 200x150+60+25 +repage "$work/middle.png" || fail "cannot crop the title"
  start_game -W
  eventually 15 window_shows title || fail "the window does not show the title screen at 3 x"
  x xdotool windowsize "$(window_id)" 200 150 || fail "xdotool could not resize the window"
  eventually 5 window_shows middle || fail "a 200 x 150 window does not show the middle of the title"
}

# The window redraws only the cells that change; what it shows after many
# such changes is what a redraw of all of it shows (Alt+A twice redraws it
# all), in either shape. The quit question holds the picture still.
window_still() {
  capture_window before_still && sleep 0.3 && capture_window still &&
    (($(differing_pixels "$work/before_still.png" "$work/still.png") == 0))
}

changes_match_a_whole_redraw() {
  eventually 5 window_still || fail "$1: the quit question did not hold the picture still"
  press alt+a
  press alt+a
  sleep 0.3
  capture_window whole || fail "$1: cannot photograph the window"
  (($(differing_pixels "$work/still.png" "$work/whole.png") == 0)) ||
    fail "$1: the window after its changes differs from a whole redraw"
}

case_redraw_in_place() {
  open_title_in_window
  question_row
  press space
  press space
  sleep 0.5  # a monster steps
  ask_quit
  changes_match_a_whole_redraw "square pixels"
  press alt+a
  sleep 0.3
  press n
  sleep 0.5
  press Escape
  changes_match_a_whole_redraw "the 4:3 shape"
}

# A virtual X server runs GL in software: the window draws into its own
# surface and maps no GL library.
gl_libraries() { grep -oE '/(libGL|libEGL|libGLX|libLLVM)[^/ ]*\.so[^/ ]*$' "/proc/$game_pid/maps" | sort -u; }

case_no_gl() {
  open_title_in_window
  press alt+a
  press space
  sleep 0.5
  local mapped
  mapped=$(gl_libraries)
  [[ -z $mapped ]] || fail "the game mapped GL libraries: $mapped"
}

# A renderer the player names is used, and shows the same pictures.
# Skipped where OpenGL is not installed (SDL would fall back to its software
# renderer): scripts/deps.sh installs no Mesa drivers.
case_renderer() {
  if ! ldconfig -p | grep -q 'libGL\.so\.1 ' || ! compgen -G '/usr/lib/*/dri/swrast_dri.so' >/dev/null; then
    echo "SKIP ($case_name): OpenGL (libGL and Mesa's drivers) is not installed"
    exit 77
  fi
  start_desktop
  expect_shot title 3
  convert "$work/title.png" -filter point -resize 640x600\! -filter triangle -resize 640x480\! "$work/tall.png"
  expect_on_black four_by_three tall 960 600 160 60
  SDL_RENDER_DRIVER=opengl start_game -W
  eventually 15 window_shows title || fail "the window does not show the title screen through the renderer"
  [[ -n $(gl_libraries) ]] || fail "SDL_RENDER_DRIVER=opengl mapped no GL library"
  press alt+a
  eventually 5 window_shows_roughly four_by_three || fail "Alt+A did not show the 4:3 shape through the renderer"
}

source "$here/window_storms.sh"
source "$here/window_witness.sh"

"case_$case_name" "$@"
echo "PASS ($case_name)"
