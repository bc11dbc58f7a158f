#!/bin/bash
# The Windows program as a player meets it, on Linux: the zip unpacked, the
# real gulpquest.exe under wine on a virtual X server with a window manager,
# typed into with xdotool and photographed with ImageMagick. What its window
# shows is compared with gulpquest-shot's picture of the same screen, and its
# recordings with the headless replays of the Linux tools.
#
# Usage: windows_test.sh ZIP TOOLS [CASE...]
# ZIP is gulpquest-VERSION-windows-x64.zip; TOOLS the tools folder of a Linux
# build (gulpquest-shot, gulpquest-replay-screen, make_icon). Without CASE,
# every case runs, one after another (they share one wine prefix). The wine
# prefix is WINEPREFIX, by default wine-prefix/ beside the zip, made once.
# A failing case leaves its pictures and the game's output in
# windows_test_CASE/ of the working directory.
set -u -o pipefail

zip=$(realpath "$1")
tools=$(realpath "$2")
shift 2
here=$(cd "$(dirname "$0")" && pwd)
shot=$tools/gulpquest-shot
replay_screen=$tools/gulpquest-replay-screen

export WINEPREFIX=${WINEPREFIX:-$(dirname "$zip")/wine-prefix}
export WINEDEBUG=-all
# No prompts to install wine's .NET and HTML engines: the game needs neither.
export WINEDLLOVERRIDES="mscoree,mshtml="

for tool in wine wineserver Xvfb openbox xdotool xwininfo import compare convert python3 unzip; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done

screen_width=1280
screen_height=1024
case_name=""
work=""
game_pid=""
helpers=()

# Ends what this case started: the game, wine's processes of this prefix
# (wineserver -k), then the X server and the window manager.
cleanup() {
  [[ -n $game_pid ]] && kill "$game_pid" 2>/dev/null
  wineserver -k 2>/dev/null
  for pid in "${helpers[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  game_pid=""
  helpers=()
  [[ -n $work ]] && rm -rf "$work"
  work=""
}
trap cleanup EXIT

failed=0
fail() {
  echo "FAIL ($case_name): $*" >&2
  local keep="$PWD/windows_test_$case_name"
  mkdir -p "$keep" && cp "$work"/*.png "$work"/*.txt "$work"/*.rec "$keep"/ 2>/dev/null
  return 1
}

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

x() { timeout 5 "$@" </dev/null; }

display_ready() { [[ -s $work/display ]]; }
window_manager_ready() { x xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

start_desktop() {
  Xvfb -noreset -nolisten tcp -screen 0 "${screen_width}x${screen_height}x24" -displayfd 3 \
    3>"$work/display" >"$work/xvfb.txt" 2>&1 </dev/null &
  helpers+=($!)
  eventually 10 display_ready || fail "Xvfb did not start" || return 1
  export DISPLAY=":$(head -n 1 "$work/display")"
  openbox >"$work/openbox.txt" 2>&1 </dev/null &
  helpers+=($!)
  eventually 10 window_manager_ready || fail "openbox did not start"
}

# The program as unpacked from the zip, in its own folder.
game_dir=""
start_game() {
  (cd "$game_dir" && exec wine gulpquest.exe "$@" >"$work/game_out.txt" 2>"$work/game_err.txt" </dev/null) &
  game_pid=$!
}

game_running() {
  local state
  state=$(ps -o stat= -p "$game_pid" 2>/dev/null) && [[ $state != Z* ]]
}
game_ended() { ! game_running; }

# Waits for the game to end and keeps its status in `status`.
status=""
await_game() {
  eventually 15 game_ended || return 1
  wait "$game_pid"
  status=$?
  game_pid=""
}

window_id() { x xdotool search --onlyvisible --name '^Gulpquest( - .*)?$' 2>/dev/null | tail -n 1; }
window_open() { [[ -n $(window_id) ]]; }

capture_window() {
  local id
  id=$(window_id)
  [[ -n $id ]] && x import -window "$id" "$work/$1.png" 2>/dev/null
}

differing_pixels() {
  local count
  count=$(compare -metric AE "$1" "$2" null: 2>&1) || true
  [[ $count =~ ^[0-9]+$ ]] && echo "$count" || echo 999999999
}

window_shows() { capture_window shown && (($(differing_pixels "$work/shown.png" "$work/$1.png") == 0)); }

crop_message_row() { convert "$work/$1.png" -crop 960x24+0+576 +repage "$work/$1_row25.png"; }
message_row_shows() {
  capture_window shown && crop_message_row shown &&
    (($(differing_pixels "$work/shown_row25.png" "$work/$1_row25.png") == 0))
}

expect_shot() { "$shot" --scale 3 --keys "${2:-}" "$work/$1.png" >/dev/null 2>&1 || fail "gulpquest-shot failed"; }

# Keys go to the focused window, as a player's would. SDL may replace its
# window as the renderer starts, so the window is looked for a while.
press() {
  local id
  eventually 5 window_open || { fail "no window to type into"; return 1; }
  id=$(window_id)
  x xdotool windowactivate --sync "$id" >/dev/null 2>&1
  x xdotool key --clearmodifiers "$@" || fail "xdotool could not press $*"
}

hero_cell() { capture_window "$1" && python3 "$here/hero_cell.py" "$work/$1.png" 3 "$work/hero.png"; }

# --help and --version answer on the console the program was started from
# (here the pipes wine hands over), and open no window. Windows ends lines
# in CR LF.
case_console() {
  local out
  out=$(cd "$game_dir" && env -u DISPLAY wine gulpquest.exe --version 2>&1 </dev/null | tr -d '\r') ||
    fail "--version ended with status $?" || return 1
  [[ $out == "gulpquest $version" ]] || fail "--version wrote: $out" || return 1
  out=$(cd "$game_dir" && env -u DISPLAY wine gulpquest.exe --help 2>&1 </dev/null | tr -d '\r') ||
    fail "--help ended with status $?" || return 1
  grep -q -- '--record FILE' <<<"$out" || fail "--help wrote: $out" || return 1
  # A console is 80 columns wide: every line fits.
  [[ -z $(awk 'length > 80' <<<"$out") ]] || fail "--help has lines over 80 columns: $(awk 'length > 80' <<<"$out")"
}

# A start-up failure is told in one line on the console and in a message
# box; --terminal is one in a build without the terminal.
case_no_terminal() {
  start_desktop || return 1
  start_game --terminal
  eventually 20 window_open || fail "no message box opened" || return 1
  [[ $(tr -d '\r' <"$work/game_err.txt") == "gulpquest: this build has no terminal front end" ]] ||
    fail "--terminal wrote: $(cat "$work/game_err.txt")" || return 1
  game_running || fail "the game ended before the message box was closed" || return 1
  press Return || return 1
  await_game || fail "closing the message box did not end the game" || return 1
  ((status == 1)) || fail "--terminal ended with status $status"
}

# The title pixel for pixel and arrow keys that move Pelto; the recording of
# the game, ended at the quit question, replays headless on Linux to the very
# picture the window showed there. (A game that quits ends its replay on the
# closed screen.)
case_play_and_record() {
  start_desktop || return 1
  expect_shot title || return 1
  expect_shot question "t=0.1:space +0.1:space +0.1:esc" || return 1
  crop_message_row question
  "$tools/make_icon" "$work/hero.png" 8 || fail "make_icon failed" || return 1
  start_game -W --record 'Z:\'"$(sed 's|/|\\|g' <<<"$work")"'\windows.rec'
  eventually 30 window_shows title || fail "the window does not show the title screen at 3 x" || return 1
  press space || return 1
  sleep 0.3
  press space || return 1
  sleep 0.3
  local from to key moved=""
  from=$(hero_cell before) || fail "cannot find Pelto" || return 1
  [[ $from != none ]] || fail "Pelto is not on the screen" || return 1
  read -r column row <<<"$from"
  # Each of the four ways in turn, until one moves him: a wall or a monster
  # may stand in the way of one.
  for key in Right Left Down Up; do
    case $key in
      Right) to="$((column + 1)) $row" ;;
      Left) to="$((column - 1)) $row" ;;
      Down) to="$column $((row + 1))" ;;
      Up) to="$column $((row - 1))" ;;
    esac
    press "$key" || return 1
    if eventually 3 hero_is "$to"; then
      moved=$key
      break
    fi
    from=$(hero_cell before)
    read -r column row <<<"$from"
  done
  [[ -n $moved ]] || fail "no arrow key moved Pelto (last seen at $from)" || return 1
  for key in Right Right Up b Left Down; do
    press "$key" || return 1
    sleep 0.2
  done
  # A monster may have caught Pelto meanwhile: a level prompt then takes a
  # key first.
  for _ in 1 2 3 4 5; do
    press Escape || return 1
    eventually 2 message_row_shows question && break
    press x || return 1
    sleep 0.3
  done
  message_row_shows question || fail "Escape did not ask the quit question" || return 1
  capture_window recorded || fail "cannot photograph the window" || return 1
  kill -TERM "$game_pid"
  await_game || fail "SIGTERM did not end the game" || return 1
  [[ -s $work/windows.rec ]] || fail "the game wrote no recording" || return 1
  # Killed at the question, the recording is cut off there: status 3.
  local replayed=0
  "$replay_screen" --png "$work/replayed.png" --scale 3 "$work/windows.rec" >"$work/replayed.txt" 2>&1 || replayed=$?
  ((replayed == 3)) || fail "the recording did not replay on Linux: $(cat "$work/replayed.txt")" || return 1
  (($(differing_pixels "$work/recorded.png" "$work/replayed.png") == 0)) ||
    fail "the replay on Linux ends elsewhere than the game did"
}

# Escape asks the quit question, and Y ends the game with status 0.
case_quit() {
  start_desktop || return 1
  expect_shot title || return 1
  expect_shot question "t=0.1:space +0.1:space +0.1:esc" || return 1
  crop_message_row question
  start_game -W
  eventually 30 window_shows title || fail "the window does not show the title screen at 3 x" || return 1
  press space || return 1
  press space || return 1
  press Escape || return 1
  eventually 5 message_row_shows question || fail "Escape did not ask the quit question" || return 1
  press y || return 1
  await_game || fail "Y did not end the game" || return 1
  ((status == 0)) || fail "Escape and Y ended the game with status $status" || return 1
  ! window_open || fail "the window stayed open"
}

hero_is() { [[ $(hero_cell after) == "$1" ]]; }

# A game recorded headless on Linux, watched in the window, four times as
# fast: it ends on the screen the Linux replay ends on, and waits for a key.
case_linux_recording() {
  start_desktop || return 1
  "$shot" --keys "t=0.5:space +0.5:space +0.3:right +0.3:right +0.3:up +0.4:B +0.3:left +0.3:esc" --until 5 \
    --record "$work/linux.rec" "$work/unused.png" >/dev/null 2>&1 || fail "gulpquest-shot failed" || return 1
  local replayed=0
  "$replay_screen" --png "$work/linux.png" --scale 3 "$work/linux.rec" >/dev/null 2>&1 || replayed=$?
  ((replayed == 3)) || fail "gulpquest-replay-screen did not replay to the cut ($replayed)" || return 1
  start_game -W --replay 'Z:\'"$(sed 's|/|\\|g' <<<"$work")"'\linux.rec'
  eventually 30 window_open || fail "the replay opened no window" || return 1
  press plus || return 1
  press plus || return 1
  eventually 30 window_shows linux || fail "the replay in the window ends elsewhere" || return 1
  sleep 0.5
  game_running || fail "the replay did not wait for a key at its end" || return 1
  press x || return 1
  await_game || fail "a key did not end the replay" || return 1
  ((status == 0)) || fail "the replay ended with status $status"
}

# The zip: one folder with what a player needs, and a program that needs no
# DLL but Windows' own and SDL2.dll beside it, and carries its icon (seven
# sizes), its manifest and its version.
case_package() {
  local folder listing
  folder=$(basename "$zip" .zip)
  listing=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
  [[ $listing == "$folder/ $folder/LICENSE $folder/README.txt $folder/SDL2.dll $folder/docs/ \
$folder/docs/FONT-ATTRIBUTION.md $folder/docs/SDL2-LICENSE.txt $folder/gulpquest.exe " ]] ||
    fail "the zip holds: $listing" || return 1
  local dlls
  dlls=$(x86_64-w64-mingw32-objdump -p "$game_dir/gulpquest.exe" | awk '/DLL Name:/ { print tolower($3) }' | sort |
    tr '\n' ' ')
  [[ $dlls == "advapi32.dll kernel32.dll msvcrt.dll sdl2.dll user32.dll " ]] ||
    fail "gulpquest.exe needs these DLLs: $dlls" || return 1
  x86_64-w64-mingw32-windres -i "$game_dir/gulpquest.exe" -O rc >"$work/resources.txt" 2>&1 ||
    fail "windres cannot read the resources of gulpquest.exe" || return 1
  (($(sed -n '/Type: group icon/,/^END/p' "$work/resources.txt" | grep -c 'Element no') == 7)) ||
    fail "gulpquest.exe has no icon of seven sizes" || return 1
  grep -q '/\* Type: 24' "$work/resources.txt" || fail "gulpquest.exe has no manifest" || return 1
  grep -q "VALUE \"ProductVersion\", \"$version\"" "$work/resources.txt" ||
    fail "gulpquest.exe does not carry version $version"
}

all_cases=(package console no_terminal play_and_record quit linux_recording)
cases=("$@")
((${#cases[@]} > 0)) || cases=("${all_cases[@]}")

version=$(basename "$zip" .zip | sed -n 's/^gulpquest-\(.*\)-windows-x64$/\1/p')
unpacked=$(mktemp -d)
trap 'cleanup; rm -rf "$unpacked"' EXIT
unzip -q "$zip" -d "$unpacked" || { echo "FAIL: cannot unpack $zip" >&2; exit 1; }
game_dir=$unpacked/$(basename "$zip" .zip)

if [[ ! -f $WINEPREFIX/system.reg ]]; then
  echo "Making the wine prefix $WINEPREFIX"
  env -u DISPLAY wine wineboot --init >/dev/null 2>&1
  wineserver -w
fi

passed=0
for case_name in "${cases[@]}"; do
  work=$(mktemp -d)
  if "case_$case_name"; then
    echo "PASS ($case_name)"
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
  fi
  cleanup
done
echo "windows: $passed passed, $failed failed"
((failed == 0))
