#!/usr/bin/env bash
# Measures the real game, `gulpquest -W`, on a virtual X display (Xvfb):
#   - time from start to the first whole title frame on the screen
#   - CPU share of the process while the title waits for a key (10 s)
#   - key-to-screen latency, 50th and 99th percentile: Escape and N presses
#     timed to the change of the message line (bench/x11_probe)
#   - CPU share during 20 s of play, with a key arriving five times a second
#   - peak memory (VmHWM)
# and checks that Escape, Y ends the game with status 0.
#
# Usage: bench/measure.sh [BUILD_DIR]    (default build/measure, made as an optimised build)
# Needs: xvfb, xdotool, libx11-dev, libxtst-dev (and what the game needs).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/measure}
title_seconds=10
play_seconds=20
latency_samples=201

# A build directory of its own is configured here; one given is used as it is.
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGULPQUEST_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target gulpquest x11_probe >/dev/null
game=$build/gulpquest
probe=$build/bench/x11_probe

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
finish() {
  [[ -n "$game_pid" ]] && kill "$game_pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

# A display of its own: Xvfb picks a free number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.05; done
[[ -s "$work/display" ]] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"

ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$game_pid/stat"; }  # user + system, every thread
now() { date +%s.%N; }
# CPU share of one core, in per cent, over the seconds the command given runs.
cpu_share() {
  local ticks_before start
  ticks_before=$(cpu_ticks)
  start=$(now)
  "$@"
  echo "$ticks_before $(cpu_ticks) $start $(now) $ticks_per_second" |
    awk '{ printf "%.1f", 100 * ($2 - $1) / $5 / ($4 - $3) }'
}

# A player: arrow keys five times a second, a bomb now and then, and Y to play again after a game over.
play() {
  local keys=(Left Up Right Down) end=$((SECONDS + play_seconds)) i=0
  while ((SECONDS < end)); do
    if ((i % 15 == 14)); then xdotool key b; elif ((i % 10 == 9)); then xdotool key y; else xdotool key "${keys[RANDOM % 4]}"; fi
    i=$((i + 1))
    sleep 0.2
  done
}

start_ns=$(date +%s%N)
"$game" -W &
game_pid=$!
first_title_ms=$("$probe" title "$start_ns")

title_cpu=$(cpu_share sleep "$title_seconds")

xdotool search --name '^Gulpquest$' windowfocus
xdotool key space
sleep 0.5
latency=$("$probe" latency "$latency_samples")

play_cpu=$(cpu_share play)
peak_memory=$(awk '/VmHWM/ { print $2 " " $3 }' "/proc/$game_pid/status")

# Escape, Y: the quit question, the red wipe (2.4 s), and status 0. Play may have left the game at a level's
# "(Press any key to begin)" or on the game-over screen, where Escape or Y mean something else; so again if need be.
quit_game() {
  for _ in 1 2 3 4 5; do
    xdotool key Escape
    sleep 0.3
    xdotool key y
    for _ in $(seq 50); do
      kill -0 "$game_pid" 2>/dev/null || return 0
      sleep 0.1
    done
  done
  return 1
}
if quit_game; then
  status=0
  wait "$game_pid" || status=$?
  game_pid=""
else
  status="none: Escape, Y did not end the game"  # finish() ends it
fi

cat <<EOF
machine:                 $(nproc) CPUs, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)
start to title frame:    $first_title_ms ms
CPU on the title:        $title_cpu % of one core ($title_seconds s)
key to screen:           $latency
CPU in play:             $play_cpu % of one core ($play_seconds s, 5 keys a second)
peak memory (VmHWM):     $peak_memory
exit status after Esc Y: $status
EOF
