#!/usr/bin/env bash
# Each mode of gulpquest-server-load once, briefly, against SQLite: a broken
# mode fails here rather than in a measurement. No figure is judged.
#   load_smoke.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d /tmp/gq-load-smoke.XXXXXX)
trap 'rm -rf "$work"' EXIT
load=$build/bench/gulpquest-server-load
"$build/bench/gulpquest-make-recordings" "$work" 20 0.1 >/dev/null 2>&1
"$load" at-rest --db "sqlite:$work/rest.sqlite" --seconds 1 --concurrency 2
"$load" proving-cost --db "sqlite:$work/cost.sqlite" --recordings "$work" --count 20 --concurrency 2
"$load" submit-latency --db "sqlite:$work/latency.sqlite" --recordings "$work" --rate 10 --seconds 1 --concurrency 2
"$load" witnessed --db "sqlite:$work/witnessed.sqlite" --recordings "$work" --games 3 --ramp 1 --concurrency 2
"$load" attack --db "sqlite:$work/attack.sqlite" --recordings "$work" --attack flood --rate 2 --seconds 1 --concurrency 2
