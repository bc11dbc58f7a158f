#!/usr/bin/env bash
# Measures the real game, `gulpquest -W`, on a virtual X display (Xvfb):
#   - time from start to the first whole title frame on the screen
#   - CPU share and wake-ups a second of the process while the title waits for a key (10 s)
#   - key-to-screen latency, 50th, 95th and 99th percentile: Escape and N presses timed to the change of
#     the message line (bench/x11_probe)
#   - wake-ups a second in play with no key pressed (the median of 7 spells of 2 s, the monsters stepping)
#   - CPU share during 20 s of play, with a key arriving five times a second
#   - peak memory (VmHWM), the most threads seen, and the GL libraries mapped
# and checks that Escape, Y ends the game with status 0. Then, full screen on a 3840 x 2160 display, the
# cost of a whole present (Alt+A redraws the whole window) in the game and in the X server, through the
# window's own surface and through SDL's GL renderer (Mesa's llvmpipe here).
#
# A wake-up is a context switch of any of the process's threads (voluntary and nonvoluntary, summed over
# /proc/PID/task/*/status): each is a time the process left or was taken off the processor.
#
# Usage: bench/measure.sh [BUILD_DIR [GAME...]]
#   BUILD_DIR (default build/measure, made as an optimised build) gives the game and bench/x11_probe;
#   each further GAME (another build's gulpquest, e.g. of an earlier commit) is measured the same way in
#   the same run, and the figures are printed side by side.
# Needs: xvfb, xdotool, libx11-dev, libxtst-dev, openbox (and what the game needs).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/measure}
shift || true
title_seconds=10
idle_seconds=2
idle_spells=7
play_seconds=20
latency_samples=201
present_toggles=40

# A build directory of its own is configured here; one given is used as it is.
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGULPQUEST_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target gulpquest x11_probe >/dev/null
games=("$build/gulpquest" "$@")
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

# A display of its own, SCREEN (WIDTHxHEIGHTxDEPTH) large: Xvfb picks a free number and writes it to fd 3.
start_display() {
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.05; done
  [[ -s "$work/display" ]] || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(cat "$work/display")"
}

stop_display() {
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
  rm -f "$work/display"
}

ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }  # user + system, every thread
now() { date +%s.%N; }
switches() { cat /proc/"$game_pid"/task/*/status 2>/dev/null | awk '/ctxt_switches/ { s += $2 } END { print s }'; }
threads_now() { find "/proc/$game_pid/task" -mindepth 1 -maxdepth 1 | wc -l; }
most_threads=0
count_threads() {
  local count
  count=$(threads_now)
  ((count > most_threads)) && most_threads=$count
  return 0
}

# Runs the command given and sets `cpu` (per cent of one core) and `wakeups` (a second) over its time.
cpu=""
wakeups=""
watch_while() {
  local ticks_before switches_before start
  ticks_before=$(cpu_ticks "$game_pid")
  switches_before=$(switches)
  start=$(now)
  "$@"
  read -r cpu wakeups < <(echo "$ticks_before $(cpu_ticks "$game_pid") $switches_before $(switches) $start $(now)" |
    awk -v hz="$ticks_per_second" '{ s = $6 - $5; printf "%.1f %.1f\n", 100 * ($2 - $1) / hz / s, ($4 - $3) / s }')
}

# A player: arrow keys five times a second, a bomb now and then, and Y to play again after a game over.
play() {
  local keys=(Left Up Right Down) end=$((SECONDS + play_seconds)) i=0
  while ((SECONDS < end)); do
    if ((i % 15 == 14)); then xdotool key b; elif ((i % 10 == 9)); then xdotool key y; else xdotool key "${keys[RANDOM % 4]}"; fi
    i=$((i + 1))
    count_threads
    sleep 0.2
  done
}

# Wake-ups a second in play with no key: the median of several short spells, each begun with Space (which
# begins the level again if a monster caught Pelto). A catch's wipe wakes the game 20 times a second and
# then it waits for a key, so the spells with a catch in them fall to either end.
idle_play() {
  local rates=()
  for _ in $(seq "$idle_spells"); do
    xdotool key space
    sleep 0.3
    watch_while sleep "$idle_seconds"
    rates+=("$wakeups")
  done
  printf '%s\n' "${rates[@]}" | sort -g | awk '{ r[NR] = $1 } END { printf "%.1f (spells: %s)", r[int((NR + 1) / 2)], list }
    { list = list (NR > 1 ? " " : "") $1 }'
}

gl_mapped() {
  local mapped
  mapped=$(grep -oE '/(libGL|libEGL|libGLX|libLLVM)[^/ ]*\.so[^ ]*$' "/proc/$game_pid/maps" | sed 's|^/||' | sort -u |
    tr '\n' ' ')
  echo "${mapped:-none}"
}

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

# Sets `exit_status`.
exit_status=""
end_game() {
  exit_status=0
  if quit_game; then
    wait "$game_pid" || exit_status=$?
  else
    exit_status="none: Escape, Y did not end the game"
    kill "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
  fi
  game_pid=""
}

# The figures of one game, a line each, into FILE.
measure_game() {
  local game=$1 out=$2 start_ns first_title_ms title_cpu title_wakeups latency idle_wakeups play_cpu peak gl
  most_threads=0
  start_display 1024x768x24
  start_ns=$(date +%s%N)
  "$game" -W &
  game_pid=$!
  first_title_ms=$("$probe" title "$start_ns")
  count_threads

  watch_while sleep "$title_seconds"
  title_cpu=$cpu title_wakeups=$wakeups
  count_threads

  xdotool search --name '^Gulpquest( - .*)?$' windowfocus
  xdotool key space
  sleep 0.5
  latency=$("$probe" latency "$latency_samples")
  count_threads

  idle_wakeups=$(idle_play)
  count_threads

  watch_while play
  play_cpu=$cpu
  peak=$(awk '/VmHWM/ { print $2 " " $3 }' "/proc/$game_pid/status")
  gl=$(gl_mapped)
  end_game
  stop_display
  cat >"$out" <<EOF
start to title frame|$first_title_ms ms
CPU on the title|$title_cpu % of one core ($title_seconds s)
wake-ups on the title|$title_wakeups a second ($title_seconds s)
key to screen|$latency
wake-ups in play, no key|$idle_wakeups a second ($idle_spells spells of $idle_seconds s)
CPU in play|$play_cpu % of one core ($play_seconds s, 5 keys a second)
peak memory (VmHWM)|$peak
most threads|$most_threads
GL libraries mapped|$gl
exit status after Esc Y|$exit_status
EOF
}

# CPU milliseconds of the game and of the X server for one whole present, full screen on a 3840 x 2160
# display: Alt+A twice a second redraws the whole window each time.
measure_present() {
  local game=$1 game_before server_before presents=$present_toggles wm_pid=""
  start_display 3840x2160x24
  # Full screen is the window manager's to give.
  if command -v openbox >/dev/null; then
    openbox >/dev/null 2>&1 &
    wm_pid=$!
    sleep 1
  fi
  shift
  env "$@" "$game" &
  game_pid=$!
  "$probe" title "$(date +%s%N)" >/dev/null
  xdotool search --name '^Gulpquest( - .*)?$' windowfocus
  sleep 0.5
  game_before=$(cpu_ticks "$game_pid")
  server_before=$(cpu_ticks "$xvfb_pid")
  for _ in $(seq "$presents"); do
    xdotool key alt+a
    sleep 0.5
  done
  echo "$game_before $(cpu_ticks "$game_pid") $server_before $(cpu_ticks "$xvfb_pid") $presents" |
    awk -v hz="$ticks_per_second" '{ printf "%.1f ms game + %.1f ms X server (%d presents)", 1000 * ($2 - $1) / hz / $5,
      1000 * ($4 - $3) / hz / $5, $5 }'
  kill "$game_pid" 2>/dev/null || true
  wait "$game_pid" 2>/dev/null || true
  game_pid=""
  [[ -n $wm_pid ]] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  stop_display
}

labels=()
for i in "${!games[@]}"; do
  measure_game "${games[$i]}" "$work/figures_$i"
  surface=$(measure_present "${games[$i]}")
  gl_renderer=$(measure_present "${games[$i]}" SDL_RENDER_DRIVER=opengl)
  {
    echo "3840 x 2160 present, as it chose|$surface"
    echo "3840 x 2160 present, GL renderer|$gl_renderer"
  } >>"$work/figures_$i"
  labels+=("${games[$i]}")
done

echo "machine: $(nproc) CPUs, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)"
for i in "${!games[@]}"; do
  echo
  echo "${labels[$i]}:"
  awk -F'|' '{ printf "  %-35s %s\n", $1 ":", $2 }' "$work/figures_$i"
done
