# shellcheck shell=bash disable=SC2154  # sourced: work, helpers and the rest are window_test.sh's
# Sourced by window_test.sh: witnessed play in the window, against the real
# gulpquest-server on loopback (SERVER, the sixth argument) with an SQLite
# file of its own. The window's title says how it goes.

server_port_known() {
  server_port=$(grep -o '127\.0\.0\.1:[0-9]*' "$work/server_out.txt" 2>/dev/null | head -n 1 | cut -d: -f2)
  [[ -n $server_port ]]
}

# The server on a free loopback port, which goes to $server_port.
start_scores_server() {
  local server=$1
  "$server" --listen 127.0.0.1:0 --db "sqlite:$work/scores.sqlite" --web "$work" --workers 2 \
    >"$work/server_out.txt" 2>"$work/server_err.txt" </dev/null &
  server_pid=$!
  helpers+=("$server_pid")
  eventually 10 server_port_known || fail "the server did not start"
}

titled() { [[ -n $(x xdotool search --onlyvisible --name "^Gulpquest - $1" 2>/dev/null) ]]; }

# Space, space, Escape (a level prompt after a catch takes a key), Y; status 0.
quit_from_level() {
  press space
  sleep 0.3
  press space
  sleep 0.5
  ask_quit
  press y
  eventually 40 game_ended || fail "Y did not end the game"
  wait "$game_pid"
  local status=$?
  game_pid=""
  ((status == 0)) || fail "the game ended with status $status: $(cat "$work/game_err.txt")"
}

# Unreachable first (the port of a server that has stopped), then witnessed.
case_witness() {
  local server=${6:-} url
  [[ -n $server ]] || fail "no gulpquest-server to play against"
  start_desktop
  expect_shot question 3 "t=0.1:space +0.1:space +0.1:esc"
  crop_message_row question 3
  start_scores_server "$server"
  url=http://127.0.0.1:$server_port
  kill "$server_pid"
  wait "$server_pid" 2>/dev/null
  picture_top=24 # the window's room for the mark above and below the picture
  XDG_CONFIG_HOME=$work/config start_game -W --witness "$url" --player pelto
  eventually 15 titled "Not witnessed: cannot reach $url" || fail "the title never said the server cannot be reached"
  quit_from_level
  grep -qF "the server at $url cannot be reached" "$work/game_err.txt" ||
    fail "standard error does not say the server cannot be reached"
  start_scores_server "$server"
  url=http://127.0.0.1:$server_port
  XDG_CONFIG_HOME=$work/config start_game -W --witness "$url" --player pelto
  eventually 15 titled "Witnessed by $url as pelto" || fail "the title never said the game is witnessed"
  quit_from_level
  grep -qF "on the witnessed board" "$work/game_err.txt" || fail "standard error gives no witnessed verdict"
}

# Whether the picture's rectangle W H X Y of a capture holds colour HEX.
holds_colour() {
  convert "$work/$1.png" -crop "$2x$3+$4+$5" +repage -format %c histogram:info:- 2>/dev/null | grep -qi "#$6"
}

# Full screen, the picture at 4 x between margins of 112 rows: the mark,
# green, in the margin below it, and the picture the title as the game
# drew it (the mark never touches the cells).
mark_below_full_screen() {
  capture_screen shown &&
    holds_colour shown 1280 112 0 912 55FF55 &&
    convert "$work/shown.png" -crop 1280x800+0+112 +repage "$work/shown_picture.png" &&
    (($(differing_pixels "$work/shown_picture.png" "$work/title_4.png") == 0))
}

# The window's room: 24 rows above and below the picture at 3 x.
mark_below_window() {
  capture_window shown && holds_colour shown 960 24 0 624 55FF55 &&
    convert "$work/shown.png" -crop 960x600+0+24 +repage "$work/shown_picture.png" &&
    (($(differing_pixels "$work/shown_picture.png" "$work/title.png") == 0))
}

# A window of exactly the picture has no margin: the mark covers the right
# of the last row only while the game waits for a key; the rest is the
# title as the game drew it.
mark_over_title() {
  capture_window shown && holds_colour shown 480 24 480 576 55FF55 &&
    convert "$work/shown.png" -crop 960x576+0+0 +repage "$work/shown_top.png" &&
    convert "$work/title.png" -crop 960x576+0+0 +repage "$work/title_top.png" &&
    (($(differing_pixels "$work/shown_top.png" "$work/title_top.png") == 0))
}

no_mark_in_play() { capture_window shown && ! holds_colour shown 480 24 480 576 55FF55; }

# Full screen's message row: row 25 at 4 x, 112 rows down.
question_full_screen() {
  capture_screen shown &&
    convert "$work/shown.png" -crop 1280x32+0+880 +repage "$work/shown_row25.png" &&
    (($(differing_pixels "$work/shown_row25.png" "$work/question_4_row25.png") == 0))
}

# As ask_quit, full screen.
ask_quit_full_screen() {
  expect_shot question_4 4 "t=0.1:space +0.1:space +0.1:esc"
  crop_message_row question_4 4
  for _ in 1 2 3 4 5; do
    press Escape
    eventually 2 question_full_screen && return 0
    press x
    sleep 0.3
  done
  fail "Escape did not ask the quit question full screen"
}

verdict_shown() { titled "Witnessed: " && capture_screen shown && holds_colour shown 1280 800 0 112 55FFFF; }

# The mark and the verdict: full screen, witnessed, the mark below the
# picture; the verdict on the last screen (its address in cyan) until a
# key; then in a window with no margin, the mark over the title's last row.
case_witness_mark() {
  local server=${6:-} url started
  [[ -n $server ]] || fail "no gulpquest-server to play against"
  start_desktop
  expect_shot title 3
  expect_shot title_4 4
  start_scores_server "$server"
  url=http://127.0.0.1:$server_port
  XDG_CONFIG_HOME=$work/config start_game --witness "$url" --player pelto
  eventually 15 titled "Witnessed by $url as pelto" || fail "the title never said the game is witnessed"
  eventually 10 mark_below_full_screen || fail "no green mark below the picture, or the picture is not the title"
  press space
  sleep 0.3
  press space
  sleep 0.5
  ask_quit_full_screen
  press y
  eventually 30 verdict_shown || fail "the last screen does not show the verdict with its address"
  started=$SECONDS
  press space
  eventually 5 game_ended || fail "a key did not end the verdict's screen"
  ((SECONDS - started < 5)) || fail "the verdict's screen outstayed its key"
  wait "$game_pid"
  game_pid=""
  grep -qF "on the witnessed board" "$work/game_err.txt" || fail "standard error gives no witnessed verdict"
  grep -qF "$url/runs/" "$work/game_err.txt" || fail "standard error gives no address to see the run"
  # The key on standard input, in another folder: the server says whose it is.
  sed -n 's/.*"pelto": "\(.*\)".*/\1/p' "$work"/config/gulpquest/tokens-*.json >"$work/key.txt"
  XDG_CONFIG_HOME=$work/other "$game" --witness "$url" --key - <"$work/key.txt" >"$work/game_out.txt" \
    2>"$work/game_err.txt" &
  game_pid=$!
  eventually 15 titled "Witnessed by $url as pelto" || fail "--key - did not play as the key's player"
  grep -qF "the key for pelto is kept in $work/other/gulpquest/" "$work/game_err.txt" ||
    fail "--key - does not say where it keeps the key"
  kill "$game_pid"
  wait "$game_pid" 2>/dev/null
  game_pid=""
  XDG_CONFIG_HOME=$work/config start_game -W --witness "$url" --player pelto
  eventually 15 window_size_is 960 648 || fail "the witnessed game's window has no room for its mark"
  eventually 10 mark_below_window || fail "no green mark below the picture in the window"
  x xdotool windowsize "$(window_id)" 960 600
  eventually 10 mark_over_title || fail "the window with no margin shows no mark over the title's last row"
  press space
  sleep 0.3
  press space
  eventually 5 no_mark_in_play || fail "the mark stayed over the picture once the game went on"
}
