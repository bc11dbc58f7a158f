#!/usr/bin/env bash
# Wake-ups a second of the real game, `gulpquest -W` on a virtual X display
# (Xvfb), with and without game controllers: the sum of every thread's
# voluntary and involuntary context switches over 10 s, on the title and in
# play with no key pressed. The controllers are SDL's virtual ones, plugged
# in by bench/virtual_pad.cpp; a FIFO stands in for a real pad's device node,
# quiet, or sent 250 reports a second as many pads send them.
#
# Usage: bench/pad_wakeups.sh [BUILD_DIR]    (default build/measure, made as an optimised build)
# Needs: xvfb, xdotool (and what the game needs).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/measure}
seconds=10

if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGULPQUEST_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target gulpquest virtual_pad >/dev/null
game=$build/gulpquest
pads=$(realpath "$build/bench/libvirtual_pad.so")

work=$(mktemp -d)
pids=()
finish() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.05; done
[[ -s "$work/display" ]] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"

node=$work/pad_node
mkfifo "$node"
sleep 100000 <>"$node" &  # a writer that never writes: the node stays quiet
pids+=($!)

switches() { cat /proc/"$1"/task/*/status | awk '/voluntary_ctxt_switches/ { s += $2 } END { print s }'; }
per_second() {
  local before
  before=$(switches "$1")
  sleep "$seconds"
  echo "$(switches "$1") $before $seconds" | awk '{ printf "%.1f", ($1 - $2) / $3 }'
}

# One game under the environment given: its wake-ups on the title, then in play.
measure() {
  local label=$1
  shift
  env "$@" "$game" -W >"$work/game.txt" 2>&1 &
  local game_pid=$!
  sleep 2
  local title
  title=$(per_second "$game_pid")
  xdotool search --name '^Gulpquest( - .*)?$' windowfocus 2>/dev/null || true
  xdotool key space
  sleep 0.5
  xdotool key space
  sleep 0.5
  local play threads
  play=$(per_second "$game_pid")
  threads=$(ls /proc/"$game_pid"/task | wc -l)
  kill "$game_pid"
  wait "$game_pid" 2>/dev/null || true
  printf '%-48s %8s %8s %8s\n' "$label" "$title" "$play" "$threads"
}

stream() {
  while :; do
    printf '%064d' 0
    sleep 0.004
  done >"$node"
}

printf '%-48s %8s %8s %8s\n' "wake-ups a second" "title" "play" "threads"
measure "no controller"
measure "1 controller without a node (polled)" LD_PRELOAD="$pads" GULPQUEST_VIRTUAL_PADS=1
measure "1 controller, its node quiet" LD_PRELOAD="$pads" GULPQUEST_VIRTUAL_PADS=1 GULPQUEST_PAD_NODE="$node"
measure "3 controllers, their nodes quiet" LD_PRELOAD="$pads" GULPQUEST_VIRTUAL_PADS=3 GULPQUEST_PAD_NODE="$node"
stream &
pids+=($!)
measure "1 controller, its node 250 reports a second" LD_PRELOAD="$pads" GULPQUEST_VIRTUAL_PADS=1 \
  GULPQUEST_PAD_NODE="$node"
kill "${pids[-1]}"
measure "1 controller, SDL reading it in its own wait" LD_PRELOAD="$pads" GULPQUEST_VIRTUAL_PADS=1 \
  SDL_AUTO_UPDATE_JOYSTICKS=1
