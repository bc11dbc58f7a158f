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
  grep -qF "$url witnessed the game" "$work/game_err.txt" || fail "standard error gives no witnessed verdict"
}
