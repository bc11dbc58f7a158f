#!/usr/bin/env bash
# Installs what is missing, builds every front end with warnings as errors and
# runs the whole suite, then again under the address and undefined-behaviour
# sanitizers, then the server's tests under the thread sanitizer, then fuzzes
# the game and the recording reader for a while (GULPQUEST_FUZZ_SECONDS
# between them, 60 by default) and the server's parsers for a few seconds
# each, starting from the committed corpora, then plays the web page in
# Chromium and the table of front ends (one game recorded and replayed in each), and last builds the
# Windows program and plays it under wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)
for preset in ci asan; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done

echo "== tsan"
# The server, its provers and their tests only (those of tests/server, the
# label "server"): the rest of the program runs on one thread. A race ends
# the server (halt_on_error), failing its test.
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan -j "$jobs" -L server

echo "== fuzz"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
corpus=$(mktemp -d)
recordings=$(mktemp -d)
trap 'rm -rf "$corpus" "$recordings"' EXIT
cp tests/fuzz/corpus/* "$corpus"
cp tests/fuzz/recording_corpus/* "$recordings"
# Three quarters of the time for the game, the rest for the recording reader.
fuzz_seconds=${GULPQUEST_FUZZ_SECONDS:-60}
game_seconds=$((fuzz_seconds * 3 / 4))
build/fuzz/tests/fuzz/fuzz_game "$corpus" -max_total_time="$game_seconds" -max_len=600 \
  -timeout=60 -rss_limit_mb=4096 -artifact_prefix=build/fuzz/ -print_final_stats=1
build/fuzz/tests/fuzz/fuzz_recording "$recordings" -max_total_time="$((fuzz_seconds - game_seconds))" -max_len=4096 \
  -timeout=60 -rss_limit_mb=4096 -artifact_prefix=build/fuzz/recording- -print_final_stats=1
# The server's parsers of what a client sends: cheap inputs, a few seconds each
# (their long runs are in docs/performance.md).
for parser in target form_data witness_messages api_bodies; do
  seeds=$(mktemp -d)
  cp "tests/fuzz/${parser}_corpus/"* "$seeds"
  build/fuzz/tests/fuzz/fuzz_$parser "$seeds" -max_total_time=4 -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="build/fuzz/$parser-" -print_final_stats=1
  rm -rf "$seeds"
done

echo "== web"
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs"
reference=$(mktemp -d)
trap 'rm -rf "$corpus" "$recordings" "$reference"' EXIT
build/ci/tools/gulpquest-shot "$reference/title.png"
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
# The tests play build/web-probe, the same page with the tests' look at the
# screen; build/web ships without it.
node tests/web/page_test.mjs build/web-probe "$reference/title.png"
node tests/web/pad_test.mjs build/web-probe
node tests/web/touch_test.mjs build/web-probe
node tests/web/offline_test.mjs build/web build/web-probe
node tests/web/daily_test.mjs build/web-probe build/ci/tools/gulpquest-shot
# A recording made headless, cut off at the quit question, and the screen
# the desktop's replay of it ends on (status 3: cut off).
build/ci/tools/gulpquest-shot --keys "t=0.5:space +0.5:space +0.3:right +0.3:right +0.3:up +0.4:B +0.3:left \
  +0.3:esc" --until 5 --record "$reference/desktop.rec" "$reference/shot.png"
replayed=0
build/ci/tools/gulpquest-replay-screen --png "$reference/desktop.png" "$reference/desktop.rec" >/dev/null || replayed=$?
((replayed == 3)) || { echo "the cut-off recording replayed with status $replayed, not 3"; exit 1; }
node tests/web/recording_test.mjs build/web-probe build/ci/tools/gulpquest-replay-screen "$reference/desktop.rec" \
  "$reference/desktop.png"
# The page served by the scoreboard server built above, on loopback with a
# board of its own: submitted, watched and witnessed games, and a long-play
# player's run to watch on its timeline.
node tests/web/board_test.mjs build/ci/server/gulpquest-server build/web-probe build/ci/bench/gulpquest-make-recordings
# One scripted game played and recorded in the window, the terminal, the
# page and headless, each recording replayed in all four.
node tests/front_ends/table.mjs build/ci build/web

echo "== windows"
GULPQUEST_JOBS=$jobs bash scripts/windows.sh
