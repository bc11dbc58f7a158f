#!/usr/bin/env bash
# Witnessed play from the terminal: gulpquest --witness against the real
# gulpquest-server on loopback (an SQLite file of its own), played for real
# in a detached tmux session of 80 x 30.
#
# Usage: witness_in_tmux.sh PLAY GULPQUEST SERVER REPLAY_SCREEN
#   witnessed    a short game, quit: ranked on the witnessed board, the token
#                kept with mode 0600; a second game reuses it and is ranked
#                too; the same name from another player's folder is told it
#                is taken, and plays on
#   unreachable  the server's port closed: the pane says the game is not
#                witnessed, it plays and quits with 0, standard error says
#                why, and --record's file replays to the game's end
#   reconnect    the connection cut for 3 s in the middle of the game (a
#                relay on loopback stopped and started again): the pane says
#                it was lost, the game goes on and is still ranked witnessed
#   lost         the relay stopped for good in the middle of the game: the game
#                plays on to its end with 0, and standard error says the
#                server was lost in play
#   restart      the server stopped in the middle of the game and started
#                again on the same port and file a few seconds later: the pane
#                says it was lost, the game goes on and is still ranked
#                witnessed (the server kept the game's lines in its store)
#   slow_start   every connection through the relay opens 1.5 s late, so the
#                game has begun long before the server watches: still ranked
#                witnessed, its lines held back alike
# Exits 77 (skipped) when tmux (or, for reconnect, python3) is not installed.
set -u
play=$1
game=$2
server=$3
replay_screen=$4
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }

work=$(mktemp -d)
# A tmux server of its own for each game, its socket in the work folder (a
# new session on the socket of a server still ending would fail).
games=0
tmux_() { tmux -S "$work/tmux.$games" -f /dev/null "$@"; }
stop_children() {
  tmux_ kill-server 2>/dev/null
  [[ -f $work/relay.pid ]] && kill "$(cat "$work/relay.pid")" 2>/dev/null
  [[ -f $work/server.pid ]] && kill "$(cat "$work/server.pid")" 2>/dev/null
  wait 2>/dev/null
}
trap 'stop_children; rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP
export LC_ALL=C.UTF-8 TERM=${TERM:-xterm}
# shellcheck source=tests/terminal/pane_text.sh
source "$(dirname "${BASH_SOURCE[0]}")/pane_text.sh"

# What a failure shows besides the pane and the game's standard error.
more_to_show() {
  echo "--- the server:"
  cat "$work/server.out" "$work/server.err" 2>/dev/null
}

# The server on a free loopback port (or PORT), which goes to $port.
start_server() {
  "$server" --listen "127.0.0.1:${1:-0}" --db "sqlite:$work/scores.sqlite" --web "$work" --workers 2 \
    >"$work/server.out" 2>"$work/server.err" &
  echo $! >"$work/server.pid"
  for _ in $(seq 200); do
    port=$(grep -o '127\.0\.0\.1:[0-9]*' "$work/server.out" 2>/dev/null | head -n 1 | cut -d: -f2)
    [[ -n $port ]] && return 0
    sleep 0.05
  done
  fail "the server did not start"
}

stop_server() {
  kill "$(cat "$work/server.pid")"
  wait "$(cat "$work/server.pid")" 2>/dev/null
  rm -f "$work/server.pid"
}

# GET TARGET on the server, the body only (bash's own /dev/tcp: no client
# program needed).
get() {
  local target=$1 reply
  exec 3<>"/dev/tcp/127.0.0.1/$port" || fail "cannot reach the server for $target"
  printf 'GET %s HTTP/1.1\r\nHost: 127.0.0.1:%s\r\nConnection: close\r\n\r\n' "$target" "$port" >&3
  reply=$(timeout 10 cat <&3)
  exec 3<&-
  printf '%s' "${reply#*$'\r\n\r\n'}"
}

# How many runs the board holds.
runs_on() { get "/api/v1/scores?board=$1" | grep -o '"id":' | wc -l; }

# start [ENV=VALUE...] -- GAME ARGUMENTS: the pane's shell runs the game,
# then keeps the pane for reading.
start() {
  rm -f "$work/status"
  cat >"$work/run.sh" <<RUN
trap : INT TERM HUP
ulimit -c 0
( exec env $* 2>"$work/err" )
echo \$? >"$work/status.tmp" && mv "$work/status.tmp" "$work/status"
exec sleep 600
RUN
  tmux_ kill-server 2>/dev/null
  games=$((games + 1))
  tmux_ new-session -d -s play -x 80 -y 30 "bash $work/run.sh" || fail "tmux cannot start a session"
}


# The pane's lines below the game's 25 rows, joined as one (the status
# line wraps to the width): the status note.
wait_for_note() {
  local text=$1
  for _ in $(seq 400); do
    tmux_ capture-pane -p -t play | tail -n 3 | sed 's/^ *//; s/ *$//' | tr '\n' ' ' | grep -qF -- "$text" && return 0
    sleep 0.05
  done
  fail "the lines below the game never said \"$text\""
}

# Waits up to 60 s: the end waits for the server's verdict.
expect_status() {
  local expected=$1
  for _ in $(seq 1200); do
    [[ -f $work/status ]] && break
    sleep 0.05
  done
  [[ -f $work/status ]] || fail "the game did not end"
  [[ $(cat "$work/status") == "$expected" ]] || fail "exit status $(cat "$work/status"), not $expected"
}

# The title, then level 1 under way.
begin_game() {
  wait_for_text "Press any key to begin."
  tmux_ send-keys -t play x
  wait_for_text "(Press any key to begin)"
  tmux_ send-keys -t play x
}

# SECONDS of steps to and fro.
steps() {
  local step
  for step in $(seq "$(($1 * 4))"); do
    case $((step % 4)) in 0) tmux_ send-keys -t play Left ;; 1) tmux_ send-keys -t play Right ;;
      2) tmux_ send-keys -t play Up ;; 3) tmux_ send-keys -t play Down ;; esac
    sleep 0.25
  done
}

# Escape and Y. A monster may have caught Pelto meanwhile: a level prompt
# takes a key first.
quit_game() {
  for _ in 1 2 3 4 5; do
    tmux_ send-keys -t play Escape
    sleep 0.5
    tmux_ capture-pane -p -t play | grep -qF "Are you sure? (Y/N)" && break
    tmux_ send-keys -t play x
    sleep 0.3
  done
  wait_for_text "Are you sure? (Y/N)"
  tmux_ send-keys -t play y
}

play_a_game() {
  begin_game
  steps "$1"
  quit_game
}

witnessed_as() { echo XDG_CONFIG_HOME="$1" "$game" --terminal --witness "http://127.0.0.1:$port" --player pelto; }

case $play in
  witnessed)
    start_server
    start "$(witnessed_as "$work/config")"
    wait_for_note "Witnessed by http://127.0.0.1:$port as pelto"
    play_a_game 2
    expect_status 0
    grep -qF "witnessed the game" "$work/err" || fail "standard error does not give the verdict"
    [[ $(runs_on witnessed) == 1 ]] || fail "the witnessed board holds $(runs_on witnessed) runs, not 1"
    get "/api/v1/scores?board=witnessed" | grep -qF '"name":"pelto"' || fail "the run is not pelto's"
    tokens=$(find "$work/config/gulpquest" -name 'tokens-*' -type f)
    [[ -n $tokens && $(stat -c %a "$tokens") == 600 ]] || fail "no token file of mode 600: $(ls -l "$work/config/gulpquest")"
    before=$(cat "$tokens")
    # Again: the token kept is the one used (a new registration would be refused).
    start "$(witnessed_as "$work/config")"
    wait_for_note "Witnessed by"
    play_a_game 1
    expect_status 0
    [[ $(runs_on witnessed) == 2 ]] || fail "the second game was not ranked witnessed"
    [[ $(cat "$tokens") == "$before" ]] || fail "the token file changed"
    # Another player, the same name.
    start "$(witnessed_as "$work/other")"
    wait_for_note "Not witnessed: the name pelto is taken"
    play_a_game 1
    expect_status 0
    grep -qF "the name pelto is taken at http://127.0.0.1:$port by someone else" "$work/err" ||
      fail "standard error does not say the name is taken"
    [[ $(runs_on witnessed) == 2 ]] || fail "a game was ranked under a name that is taken"
    ;;
  restart)
    start_server
    start "$(witnessed_as "$work/config")"
    wait_for_note "Witnessed by http://127.0.0.1:$port as pelto"
    begin_game
    steps 2
    stop_server
    wait_for_note "Lost http://127.0.0.1:$port"
    steps 1
    start_server "$port"
    wait_for_note "Witnessed by http://127.0.0.1:$port"
    steps 1
    quit_game
    expect_status 0
    # It scored nothing, so no board shows it: the verdict says where it went.
    grep -qF "on the witnessed board" "$work/err" || fail "the game across the restart was not ranked witnessed"
    ;;
  unreachable)
    start_server
    stop_server # its port is closed now
    start "$(witnessed_as "$work/config")" --record "$work/game.rec"
    wait_for_note "Not witnessed: cannot reach http://127.0.0.1:$port"
    play_a_game 1
    expect_status 0
    grep -qF "the server at http://127.0.0.1:$port cannot be reached" "$work/err" ||
      fail "standard error does not say the server cannot be reached"
    "$replay_screen" "$work/game.rec" >"$work/replayed" 2>>"$work/err" || fail "the recording did not replay"
    [[ $(tail -n 1 "$work/replayed") == "ended 0" ]] || fail "the replay did not end as the game did"
    [[ ! -e $work/config/gulpquest ]] || fail "a token was kept from a server that was never reached"
    ;;
  reconnect | lost | slow_start)
    command -v python3 >/dev/null || { echo "python3 is not installed"; exit 77; }
    start_server
    # A relay on loopback that passes bytes both ways until it is killed,
    # opening each connection to the server after a pause.
    cat >"$work/relay.py" <<'RELAY'
import asyncio, sys
listen, target, pause = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
async def pipe(reader, writer):
    try:
        while data := await reader.read(65536):
            writer.write(data)
            await writer.drain()
    finally:
        writer.close()
async def serve(reader, writer):
    await asyncio.sleep(pause)
    up_reader, up_writer = await asyncio.open_connection("127.0.0.1", target)
    await asyncio.gather(pipe(reader, up_writer), pipe(up_reader, writer), return_exceptions=True)
async def main():
    server = await asyncio.start_server(serve, "127.0.0.1", listen, reuse_address=True)
    print("ready", server.sockets[0].getsockname()[1], flush=True)
    await asyncio.wait_for(server.serve_forever(), 120)
asyncio.run(main())
RELAY
    server_port=$port
    pause=0
    [[ $play == slow_start ]] && pause=1.5
    relay_port=0 # the first time, any free port; then the same again
    start_relay() {
      rm -f "$work/relay.out"
      python3 "$work/relay.py" "$relay_port" "$server_port" "$pause" >"$work/relay.out" 2>&1 &
      echo $! >"$work/relay.pid"
      for _ in $(seq 100); do
        grep -q ready "$work/relay.out" 2>/dev/null && break
        sleep 0.05
      done
      grep -q ready "$work/relay.out" || fail "the relay did not start: $(cat "$work/relay.out")"
      relay_port=$(awk '/ready/ {print $2}' "$work/relay.out")
    }
    start_relay
    port=$relay_port
    start "$(witnessed_as "$work/config")"
    if [[ $play == slow_start ]]; then
      begin_game # while the connections open
      wait_for_note "Witnessed by http://127.0.0.1:$relay_port"
      steps 2
      quit_game
      expect_status 0
      port=$server_port
      grep -qF "witnessed the game" "$work/err" || fail "the game that began before the server watched is not witnessed"
      [[ $(runs_on witnessed) == 1 ]] || fail "the witnessed board holds $(runs_on witnessed) runs, not 1"
      echo "ok ($play)"
      exit 0
    fi
    wait_for_note "Witnessed by http://127.0.0.1:$relay_port"
    begin_game
    steps 1
    kill "$(cat "$work/relay.pid")"
    wait "$(cat "$work/relay.pid")" 2>/dev/null
    wait_for_note "Lost http://127.0.0.1:$relay_port"
    if [[ $play == lost ]]; then
      steps 1
      quit_game
      expect_status 0 # after the wait for a verdict that cannot come
      grep -qF "the server at http://127.0.0.1:$relay_port was lost in play" "$work/err" ||
        fail "standard error does not say the server was lost"
      echo "ok ($play)"
      exit 0
    fi
    steps 3
    start_relay
    wait_for_note "Witnessed by"
    port=$server_port
    steps 1
    quit_game
    expect_status 0
    grep -qF "witnessed the game" "$work/err" || fail "standard error does not give the verdict"
    [[ $(runs_on witnessed) == 1 ]] || fail "the game cut for 3 s was not ranked witnessed"
    ;;
  *)
    echo "unknown play \"$play\""
    exit 2
    ;;
esac
echo "ok ($play)"
