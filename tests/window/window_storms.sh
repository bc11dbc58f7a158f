# The hard cases of the window, sourced by window_test.sh, whose helpers they
# use: floods of keys and close requests, storms of resizes, command lines
# of every kind, and a whole session under LeakSanitizer.

need_storm() {
  [[ -n $storm && -x $storm ]] && return 0
  echo "SKIP ($case_name): x11_storm was not built (Xlib or XTest missing)"
  exit 77
}

# x11_storm on the game's window: keys|close|resize COUNT [SECONDS [FIRST]].
storm_window() {
  local command=$1
  shift
  timeout 30 "$storm" "$command" "$(window_id)" "$@" </dev/null
}

# Waits for the game to end and returns its status; a game still running
# after the seconds is ended, and its status tells so (128 + 15).
wait_for_game() {
  # Polled: a watchdog subshell killed in the instant after its fork would
  # run this script's clean-up, which ends the X server.
  local tries=$(($1 * 10)) status
  while game_running && ((tries-- > 0)); do sleep 0.1; done
  game_running && kill "$game_pid" 2>/dev/null
  wait "$game_pid"
  status=$?
  game_pid=""
  return "$status"
}

question_row() {
  expect_shot question 3 "t=0.1:space +0.1:space +0.1:esc"
  crop_message_row question 3
}

# Escape until the quit question shows. Play may be anywhere: a monster's
# catch lays the level out again, and a level waiting for its first key
# takes Escape as that key and asks at once.
ask_quit() {
  local tries
  for tries in {1..10}; do
    press Escape
    eventually 3 message_row_shows question && return 0
  done
  return 1
}

quit_with_yes() {
  press y
  wait_for_game 30
  local status=$?
  ((status == 0)) || fail "after Y the game ended with status $status"
  [[ -z $(window_id) ]] || fail "the window stayed open"
}

# 10,000 key presses in a second, in play: the game still answers Escape.
# Then Y, and another 10,000 presses during the wipe: the wipe keeps its 48
# pauses of 0.05 s, so the game ends no sooner than 2.4 s after the Y.
case_key_flood() {
  need_storm
  open_title_in_window
  question_row
  press space # leaves the title; the flood's first key begins play
  storm_window keys 10000 1 >"$work/flood.txt" || fail "x11_storm could not flood the window"
  echo "in play: $(cat "$work/flood.txt")"
  ask_quit || fail "after the flood, Escape did not ask the quit question"
  game_running || fail "the game ended under the flood"
  storm_window keys 10000 1 y >"$work/flood_wipe.txt" &
  local flood_pid=$!
  wait_for_game 30
  local status=$?
  local ended
  ended=$(date +%s%N)
  wait "$flood_pid" || fail "x11_storm could not flood the wipe"
  echo "in the wipe: $(tail -n 1 "$work/flood_wipe.txt")"
  ((status == 0)) || fail "after Y and a flood the game ended with status $status"
  local first
  first=$(sed -n 's/^first=//p' "$work/flood_wipe.txt")
  local taken=$(((ended - first) / 1000000))
  echo "ended ${taken} ms after the Y"
  ((taken >= 2400)) || fail "the game ended ${taken} ms after Y: the wipe was cut short"
}

# 200 close requests at the title, then 200 more while the quit question
# waits: the game ignores each, keeps its window and quits as ever.
case_close_storm() {
  need_storm
  open_title_in_window
  question_row
  storm_window close 200 >"$work/close.txt" || fail "x11_storm could not send close requests"
  echo "at the title: $(cat "$work/close.txt")"
  sleep 0.5
  game_running || fail "200 close requests ended the game"
  [[ -n $(window_id) ]] || fail "200 close requests closed the window"
  ask_quit || fail "after 200 close requests, Escape did not ask the quit question"
  storm_window close 200 >"$work/close.txt" || fail "x11_storm could not send close requests"
  sleep 0.5
  message_row_shows question || fail "a close request answered the quit question"
  quit_with_yes
}

# Hundreds of sizes in a burst, from 1 x 1 to the largest X allows. Once it
# settles, the window shows the whole-multiple picture for its size, and a
# window asked to be as large as X allows stays at 8192 x 8192.
resize_storm() {
  storm_window resize 400 >"$work/resize.txt" || fail "x11_storm could not resize the window"
  echo "storm: $(cat "$work/resize.txt")"
  x xdotool windowsize "$(window_id)" 32767 32767 || fail "xdotool could not resize the window"
  if ! eventually 10 window_size_is 8192 8192; then
    game_running || fail "the game ended in the storm: $(tail -n 1 "$work/game_err.txt")"
    fail "the window is not held to 8192 x 8192"
  fi
  expect_shot title_2 2
  expect_on_black small title_2 700 500 30 50
  x xdotool windowsize "$(window_id)" 700 500 || fail "xdotool could not resize the window"
  eventually 10 window_shows small || fail "after the storm a 700 x 500 window does not show the title at 2 x"
}

case_resize_storm() {
  need_storm
  open_title_in_window
  resize_storm
}

# Without a window manager nothing holds the window to its limits: it takes
# every size of the storm as it comes, 1 x 1 too.
case_resize_storm_bare() {
  need_storm
  start_x_server
  expect_shot title 3
  start_game -W
  eventually 15 window_shows title || fail "the window does not show the title screen at 3 x"
  x xdotool windowsize "$(window_id)" 1 1 || fail "xdotool could not resize the window"
  eventually 5 window_size_is 1 1 || fail "the window did not take 1 x 1"
  sleep 0.5
  game_running || fail "the game ended in a 1 x 1 window"
  resize_storm
}

# Command lines: NAME, then "window" or "full", then the arguments.
one_command_line() {
  local name=$1 form=$2
  shift 2
  start_game "$@"
  if [[ $form == window ]]; then
    eventually 15 window_shows title || fail "$name: the window does not show the title"
  else
    eventually 15 screen_shows full || fail "$name: full screen does not show the title"
  fi
  game_running || fail "$name: the game ended"
  kill -TERM "$game_pid"
  wait_for_game 10
  local status=$?
  ((status == 128 + 15)) || fail "$name: the game ended with status $status, not by SIGTERM"
  [[ ! -s $work/game_err.txt ]] || fail "$name: the game wrote $(head -c 300 "$work/game_err.txt")"
}

repeated() {
  local count=$1 word=$2
  local words=()
  for ((i = 0; i < count; ++i)); do words+=("$word"); done
  printf '%s\0' "${words[@]}"
}

case_arguments() {
  start_desktop
  expect_shot title 3
  full_screen_title
  # 1 MB of text: eight arguments, each as long as Linux lets one be.
  local long
  long=$(head -c 131071 /dev/zero | tr '\0' 'a')
  local megabyte=("$long" "$long" "$long" "$long" "$long" "$long" "$long" "$long")
  local many=()
  mapfile -d '' many < <(repeated 100000 x)
  one_command_line none full
  one_command_line empty full ""
  one_command_line empties_around_w window "" -W ""
  one_command_line megabyte full "${megabyte[@]}"
  one_command_line megabyte_then_w window "${megabyte[@]}" -W
  one_command_line w_inside_long window "${long:0:60000}-w${long:0:60000}"
  one_command_line many full "${many[@]}"
  one_command_line many_with_w window "${many[@]:0:50000}" -w "${many[@]:50000}"
  one_command_line utf8 full "Größe" "日本語"
  one_command_line utf8_around_w window "é-w€"
  one_command_line invalid_bytes full $'\xff\xfe' $'\xc3' $'\x80\xbf'
  one_command_line w_among_invalid_bytes window $'\xff-W\xfe'
  one_command_line byte_between full $'-\xffW'
  one_command_line control_codes full $'\x01\x1b[2J' $'\n\t\r\x7f'
  one_command_line w_among_control_codes window $'\x1b-w\n'
}

# A session of the sanitizer build: the title, a key, play with a few moves
# and a bomb that goes off, Escape and Y. LeakSanitizer runs where the game
# ends; only the libraries' own leaks are suppressed (leaks.supp).
case_leaks() {
  [[ -n $leak_check && -f $leak_check ]] || {
    echo "SKIP ($case_name): no leak check library (a build without sanitizers)"
    exit 77
  }
  local runtime
  runtime=$(ldd "$game" | awk '/libasan/ { print $3 }')
  [[ -n $runtime ]] || fail "the game is not built with the address sanitizer"
  start_desktop
  question_row
  expect_shot title 3
  env LD_PRELOAD="$runtime:$leak_check" ASAN_OPTIONS="detect_leaks=1:abort_on_error=0" \
    LSAN_OPTIONS="suppressions=$here/leaks.supp:print_suppressions=1" \
    "$game" -W >"$work/game_out.txt" 2>"$work/game_err.txt" </dev/null &
  game_pid=$!
  eventually 30 window_shows title || fail "the window does not show the title screen at 3 x"
  press space
  press space
  local key
  for key in Left Up b Right Right Down; do
    sleep 0.2
    press "$key"
  done
  sleep 3.5 # the bomb counts down and goes off
  ask_quit || fail "Escape did not ask the quit question"
  press y
  wait_for_game 60
  local status=$?
  if ((status != 0)); then
    cat "$work/game_err.txt" >&2
    fail "the session ended with status $status (a leak ends it with 1)"
  fi
  ! grep -q 'ERROR: LeakSanitizer' "$work/game_err.txt" || fail "LeakSanitizer reported leaks"
  echo "LeakSanitizer: no leak; suppressed in libraries: $(grep -A5 'Suppressions used' "$work/game_err.txt" | tr -s ' \n' ' ')"
}
