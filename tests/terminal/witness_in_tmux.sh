#!/usr/bin/env bash
# Witnessed play from the terminal: gulpquest --witness against the real
# gulpquest-server on loopback (an SQLite file of its own), played for real
# in a detached tmux session of 80 x 30.
#
# Usage: witness_in_tmux.sh PLAY GULPQUEST SERVER REPLAY_SCREEN
#   witnessed    a short game, quit: on the witnessed board (a game of score 0
#                is kept there but not ranked), laid out
#                from the server's seed, and replayed straight from the board
#                (--replay URL); the token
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
#                game starts 3 s late, once the server has opened it: still
#                ranked witnessed
#   small        a terminal of 40 x 25, no row below the picture: the mark
#                covers the right of the last row while the game waits for a
#                key, and only then; the recording's checks still hold
#   keys         --key FILE (the key alone, or a kept keys file) plays as the
#                key's player from another folder, which keeps it; a key the server never gave is
#                refused, and a kept one it never gave is forgotten
#   unavailable  a board whose store is down (a stand-in answering 503
#                store_unavailable): the game plays unwitnessed and says the
#                board is unavailable; a kept key stays kept
#   daily        a witnessed daily game is not seeded by the server and is
#                ranked; the day's second is not, and the last screen says why
# Every game shows the verdict on its last screen until a key: the rank, the
# board and the run's address, or why it was not ranked.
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

# How many runs the server keeps on BOARD (the board's pages show no run of
# score 0, which these short games make, so each run is asked by its id).
runs_on() {
  local id count=0
  for id in $(seq 1 12); do
    get "/api/v1/runs/$id" | grep -qF "\"board\":\"$1\"" && count=$((count + 1))
  done
  echo "$count"
}

# start [ENV=VALUE...] -- GAME ARGUMENTS: the pane's shell runs the game,
# then keeps the pane for reading.
size=(80 30)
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
  tmux_ new-session -d -s play -x "${size[0]}" -y "${size[1]}" "bash $work/run.sh" || fail "tmux cannot start a session"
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

# The last screen says TEXT (the verdict, or why there is none); a key
# ends it at once.
leave_last_screen() {
  wait_for_text "$1"
  wait_for_text "(Press any key)"
  tmux_ send-keys -t play x
  expect_status 0
}

# The row below the picture: the mark.
mark_row() {
  tmux_ capture-pane -p -t play | sed -n "$(((size[1] - 25) / 2 + 26))p" | sed 's/^ *//; s/ *$//'
}
wait_for_mark() {
  for _ in $(seq 400); do
    [[ $(mark_row) == "$1" ]] && return 0
    sleep 0.05
  done
  fail "the row below the picture never said \"$1\" (it says \"$(mark_row)\")"
}

witnessed_as() { echo XDG_CONFIG_HOME="$1" "$game" --terminal --witness "http://127.0.0.1:$port" --player pelto; }

case $play in
  witnessed)
    start_server
    start "$(witnessed_as "$work/config")" --record "$work/game.rec"
    wait_for_note "Witnessed by http://127.0.0.1:$port as pelto"
    wait_for_mark WITNESSED
    play_a_game 2
    wait_for_text "the witnessed board"
    leave_last_screen "http://127.0.0.1:$port/runs/1"
    grep -qF "on the witnessed board" "$work/err" || fail "standard error does not give the verdict"
    grep -qF "/runs/1" "$work/err" || fail "standard error does not give the run's address"
    grep -qF "is the only proof of the name: a lost key cannot be replaced" "$work/err" ||
      fail "the first game does not say the key is the only proof of the name"
    grep -qE '^command --terminal --seed=[0-9]{10,16}$' "$work/game.rec" ||
      fail "the game was not laid out from the server's seed: $(grep '^command' "$work/game.rec")"
    "$replay_screen" "$work/game.rec" >"$work/replayed" 2>>"$work/err" || fail "the seeded recording did not replay"
    [[ $(tail -n 1 "$work/replayed") == "ended 0" ]] || fail "the seeded replay did not end as the game did"
    # The run, replayed straight from the board, by either address.
    for address in "http://127.0.0.1:$port/runs/1" "http://127.0.0.1:$port/api/v1/runs/1/recording"; do
      start "$game" --terminal --replay "$address"
      wait_for_note "Replay of $address: 1x"
      tmux_ send-keys -t play + + + +
      wait_for_note "Replay of $address: ended, any key closes it"
      tmux_ send-keys -t play x
      expect_status 0
    done
    "$game" --terminal --replay "http://127.0.0.1:$port/runs/99" 2>"$work/err" </dev/null && fail "a run the board lacks replayed"
    grep -qF "cannot replay http://127.0.0.1:$port/runs/99: http://127.0.0.1:$port has no such run" "$work/err" ||
      fail "a run the board lacks is not said so: $(cat "$work/err")"
    [[ $(runs_on witnessed) == 1 ]] || fail "the witnessed board holds $(runs_on witnessed) runs, not 1"
    get "/api/v1/runs/1" | grep -qF '"name":"pelto"' || fail "the run is not pelto's"
    tokens=$(find "$work/config/gulpquest" -name 'tokens-*' -type f)
    [[ -n $tokens && $(stat -c %a "$tokens") == 600 ]] || fail "no token file of mode 600: $(ls -l "$work/config/gulpquest")"
    before=$(cat "$tokens")
    # Again: the token kept is the one used (a new registration would be refused).
    start "$(witnessed_as "$work/config")"
    wait_for_note "Witnessed by"
    play_a_game 1
    leave_last_screen "the witnessed board"
    grep -qF "is the only proof of the name" "$work/err" && fail "a kept key is said to be new"
    [[ $(runs_on witnessed) == 2 ]] || fail "the second game was not ranked witnessed"
    [[ $(cat "$tokens") == "$before" ]] || fail "the token file changed"
    # Another player, the same name.
    start "$(witnessed_as "$work/other")"
    wait_for_note "Not witnessed: the name pelto is taken"
    wait_for_mark "NOT WITNESSED"
    play_a_game 1
    leave_last_screen "NOT WITNESSED"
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
    leave_last_screen "NOT WITNESSED"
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
      begin_game # once the server has opened the game
      wait_for_note "Witnessed by http://127.0.0.1:$relay_port"
      steps 2
      quit_game
      leave_last_screen "the witnessed board"
      port=$server_port
      grep -qF "on the witnessed board" "$work/err" || fail "the game that began before the server watched is not witnessed"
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
    wait_for_mark "NOT WITNESSED"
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
    wait_for_mark WITNESSED
    port=$server_port
    steps 1
    quit_game
    leave_last_screen "the witnessed board"
    grep -qF "on the witnessed board" "$work/err" || fail "standard error does not give the verdict"
    [[ $(runs_on witnessed) == 1 ]] || fail "the game cut for 3 s was not ranked witnessed"
    ;;
  small)
    size=(40 25)
    start_server
    start "$(witnessed_as "$work/config")" --record "$work/game.rec"
    wait_for_text "Press any key to begin."
    # The last row, while the title waits: the mark at its right.
    last_row() { tmux_ capture-pane -p -t play | sed -n 25p; }
    for _ in $(seq 200); do
      [[ $(last_row) == *WITNESSED ]] && break
      sleep 0.05
    done
    [[ $(last_row) == *WITNESSED ]] || fail "the title's last row has no mark: \"$(last_row)\""
    tmux_ send-keys -t play x
    wait_for_text "(Press any key to begin)"
    tmux_ send-keys -t play x
    sleep 1
    [[ $(last_row) != *WITNESSED* ]] || fail "the mark stayed over the picture in play: \"$(last_row)\""
    steps 1
    quit_game
    leave_last_screen "the witnessed board"
    "$replay_screen" "$work/game.rec" >"$work/replayed" 2>>"$work/err" ||
      fail "the recording did not replay: the mark touched the cells"
    [[ $(tail -n 1 "$work/replayed") == "ended 0" ]] || fail "the replay did not end as the game did"
    ;;
  keys)
    start_server
    start "$(witnessed_as "$work/config")"
    wait_for_note "Witnessed by"
    play_a_game 1
    leave_last_screen "the witnessed board"
    tokens=$(find "$work/config/gulpquest" -name 'tokens-*' -type f)
    key=$(sed -n 's/.*"pelto": "\(.*\)".*/\1/p' "$tokens")
    [[ -n $key ]] || fail "no key for pelto in $tokens"
    printf '%s\n' "$key" >"$work/key.txt"
    # The key alone from a file, in another folder: the server says whose.
    start XDG_CONFIG_HOME="$work/other" "$game" --terminal --witness "http://127.0.0.1:$port" --key "$work/key.txt"
    wait_for_note "Witnessed by http://127.0.0.1:$port as pelto"
    play_a_game 1
    leave_last_screen "the witnessed board"
    grep -qF "the key for pelto is kept in $work/other/gulpquest/" "$work/err" || fail "it does not say where it keeps the key"
    [[ $(stat -c %a "$work/other/gulpquest/$(basename "$tokens")") == 600 ]] || fail "the key is not kept with mode 600"
    # The kept keys file, copied as it is, with the name.
    cp "$tokens" "$work/copied.json"
    start "$(witnessed_as "$work/third")" --key "$work/copied.json"
    wait_for_note "Witnessed by http://127.0.0.1:$port as pelto"
    play_a_game 1
    leave_last_screen "the witnessed board"
    [[ $(runs_on witnessed) == 3 ]] || fail "the games with the key were not ranked witnessed"
    # A key the server never gave: refused, the game plays unwitnessed.
    echo 0123456789abcdef0123456789abcdef >"$work/bad.txt"
    start XDG_CONFIG_HOME="$work/fourth" "$game" --terminal --witness "http://127.0.0.1:$port" --key "$work/bad.txt"
    wait_for_note "never gave that key"
    play_a_game 1
    leave_last_screen "NOT WITNESSED"
    [[ ! -e $work/fourth/gulpquest/$(basename "$tokens") ]] || fail "a key the server never gave was kept"
    # A kept key the server never gave is forgotten; the others stay.
    sed -i "s/\"$key\"/\"0123456789abcdef0123456789abcdef\"/" "$work/other/gulpquest/$(basename "$tokens")"
    start "$(witnessed_as "$work/other")"
    wait_for_note "so it is forgotten"
    play_a_game 1
    leave_last_screen "NOT WITNESSED"
    ! grep -qF '"pelto"' "$work/other/gulpquest/$(basename "$tokens")" || fail "the unknown key was not forgotten"
    ;;
  unavailable)
    command -v python3 >/dev/null || { echo "python3 is not installed"; exit 77; }
    cat >"$work/down.py" <<'DOWN'
import http.server, json, sys
class Down(http.server.BaseHTTPRequestHandler):
    def answer(self):
        body = json.dumps({"error": "the store is unavailable", "code": "store_unavailable",
                           "retry_after": 5}).encode()
        self.send_response(503)
        self.send_header("Content-Type", "application/json")
        self.send_header("Retry-After", "5")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    do_GET = do_POST = answer
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Down)
print("ready", server.server_address[1], flush=True)
server.timeout = 60
for _ in range(20):
    server.handle_request()
DOWN
    python3 "$work/down.py" >"$work/down.out" 2>&1 &
    echo $! >"$work/relay.pid"
    for _ in $(seq 100); do
      grep -q ready "$work/down.out" 2>/dev/null && break
      sleep 0.05
    done
    port=$(awk '/ready/ {print $2}' "$work/down.out")
    [[ -n $port ]] || fail "the stand-in did not start"
    start "$(witnessed_as "$work/config")"
    wait_for_note "Not witnessed: the board is unavailable"
    wait_for_mark "NOT WITNESSED"
    play_a_game 1
    leave_last_screen "NOT WITNESSED"
    grep -qF "the board at http://127.0.0.1:$port is unavailable (store_unavailable)" "$work/err" ||
      fail "standard error does not say the board is unavailable"
    [[ ! -e $work/config/gulpquest ]] || fail "a key was kept from a board that gave none"
    # A kept key, its game refused by the board that is down: kept still.
    mkdir -p "$work/kept/gulpquest"
    kept="$work/kept/gulpquest/tokens-127.0.0.1_$port.json"
    printf '{"players": {"pelto": "0123456789abcdef"}, "url": "http://127.0.0.1:%s"}\n' "$port" >"$kept"
    before=$(cat "$kept")
    start "$(witnessed_as "$work/kept")"
    wait_for_note "Not witnessed"
    play_a_game 1
    leave_last_screen "NOT WITNESSED"
    [[ $(cat "$kept") == "$before" ]] || fail "a board that is down made the kept key go: $(cat "$kept")"
    grep -qF "is unavailable (store_unavailable)" "$work/err" || fail "the kept key's game does not say the board is unavailable"
    ;;
  daily)
    start_server
    start "$(witnessed_as "$work/config")" --daily --record "$work/game.rec"
    wait_for_note "Witnessed by"
    play_a_game 1
    leave_last_screen "the witnessed board"
    grep -qxE -- 'command --terminal --daily=[0-9]+' "$work/game.rec" ||
      fail "the daily game's command is $(grep '^command' "$work/game.rec")"
    grep -q -- '--seed' "$work/game.rec" && fail "the server seeded a daily game"
    start "$(witnessed_as "$work/config")" --daily
    wait_for_note "Witnessed by"
    play_a_game 1
    wait_for_text "Not ranked"
    leave_last_screen "first daily game"
    tmux_ capture-pane -p -t play | grep -qi "rank null" && fail "the last screen says rank null"
    grep -qF "first daily game of the day is ranked" "$work/err" || fail "standard error does not say why it is not ranked"
    ;;
  *)
    echo "unknown play \"$play\""
    exit 2
    ;;
esac
echo "ok ($play)"
