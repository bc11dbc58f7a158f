#!/usr/bin/env bash
# The scoreboard server under attack (docs/performance.md, "The server under
# attack"): builds the server, its prover and gulpquest-server-load, makes real
# recordings, and runs every attack of `gulpquest-server-load attack` for
# SECONDS (20) each, and the honest load alone, against SQLite in a temporary
# folder: 127.0.0.2 attacks while honest clients on 127.0.0.3 to 127.0.0.22
# submit RATE (5) recordings a second and take a name a second. Loopback only;
# each round is bounded and stops itself. About three minutes.
#   bash bench/server/attack_server.sh [ATTACK]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
preset=${PRESET:-ci}
seconds=${SECONDS_OF_ATTACK:-20}
rate=${RATE:-5}
build=$root/build/$preset
cd "$root"
[[ -f "$build/build.ninja" ]] || cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j 4 --target gulpquest-server gulpquest-verify gulpquest-make-recordings \
  gulpquest-server-load >/dev/null

work=$(mktemp -d /tmp/gq-attack.XXXXXX)
trap 'rm -rf "$work"' EXIT
# One-minute games for the honest clients, each of its own, and five-minute
# ones, the costliest to prove, for the attacker; four makers at once.
mkdir -p "$work/games" "$work/long"
each=$(((rate * seconds * 5 + 3) / 4))
for maker in 0 1 2 3; do
  "$build/bench/gulpquest-make-recordings" "$work/games" "$each" 1 $((1 + maker * 100000)) >/dev/null 2>&1 &
done
"$build/bench/gulpquest-make-recordings" "$work/long" 5 5 7000000 >/dev/null 2>&1 &
wait
# The tool raises its own open-file limit (and so the server's, which it
# starts) to hold the idle sockets: past the hard limit when run as root.
"$build/bench/gulpquest-server-load" attack --db "sqlite:$work/attack.sqlite" --recordings "$work/games" \
  --costly "$work/long" --seconds "$seconds" --rate "$rate" ${1:+--attack "$1"} || true
# The idle sockets again, the server holding at most 4,096 files.
[[ -n ${1:-} ]] || "$build/bench/gulpquest-server-load" attack --db "sqlite:$work/files.sqlite" \
  --recordings "$work/games" --seconds "$seconds" --rate "$rate" --attack idle --server-files 4096 || true
echo "measured $(date -u '+%Y-%m-%d %H:%M UTC') on $(nproc) cores: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
