#!/usr/bin/env bash
# Installs what is missing, builds every front end with warnings as errors and
# runs the whole suite, then again under the address and undefined-behaviour
# sanitizers, then fuzzes the game for a while (GULPQUEST_FUZZ_SECONDS, 60 by
# default) starting from the committed corpus, and last plays the web page in
# Chromium.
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

echo "== fuzz"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp tests/fuzz/corpus/* "$corpus"
build/fuzz/tests/fuzz/fuzz_game "$corpus" -max_total_time="${GULPQUEST_FUZZ_SECONDS:-60}" -max_len=600 \
  -timeout=60 -rss_limit_mb=4096 -artifact_prefix=build/fuzz/ -print_final_stats=1

echo "== web"
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs"
reference=$(mktemp -d)
trap 'rm -rf "$corpus" "$reference"' EXIT
build/ci/tools/gulpquest-shot "$reference/title.png"
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
node tests/web/page_test.mjs build/web "$reference/title.png"
