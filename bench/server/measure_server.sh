#!/usr/bin/env bash
# The scoreboard server's figures (docs/performance.md, "The scoreboard server"):
# builds the server, its prover and gulpquest-server-load, makes real recordings,
# and runs every mode of the load tool against SQLite and against a throwaway
# PostgreSQL in a temporary folder. Everything goes over loopback; each run is
# bounded and stops itself. About six minutes on 15 cores.
#   bash bench/server/measure_server.sh
# PRESET (ci), GAMES (1000 witnessed games), SECONDS_OF_SUBMITS (10) and
# CORES (all) change what is run.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
preset=${PRESET:-ci}
games=${GAMES:-1000}
seconds=${SECONDS_OF_SUBMITS:-10}
cores=${CORES:-$(nproc)}
build=$root/build/$preset
# When the board outgrows one machine, PostgreSQL runs on a machine of its
# own. Here it gets the last three cores, and the server with its provers
# (and the bare replays it is held against) gets the rest, so both sides of
# the proving cost have the same cores. With CORES, or fewer than 8 cores,
# everything shares them all.
load_cpus=0-$(($(nproc) - 1))
db_cpus=$load_cpus
if [[ -z ${CORES:-} ]] && (($(nproc) >= 8)); then
  cores=$(($(nproc) - 3))
  load_cpus=0-$((cores - 1))
  db_cpus=$cores-$(($(nproc) - 1))
fi

cd "$root"
[[ -f "$build/build.ninja" ]] || cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j 6 --target gulpquest-server gulpquest-prover gulpquest-replay-screen \
  gulpquest-make-recordings gulpquest-server-load >/dev/null

work=$(mktemp -d /tmp/gq-measure.XXXXXX)
chmod 755 "$work"
cleanup() {
  bash "$root/tests/server/postgres.sh" stop "$work/pg" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

# One-minute games of the long-play player, ten makers at once, each from
# seeds of its own so that every recording differs.
makers=10
each=1600
mkdir -p "$work/recordings"
for maker in $(seq 0 $((makers - 1))); do
  "$build/bench/gulpquest-make-recordings" "$work/recordings" $each 1 $((1 + maker * 100000)) >/dev/null 2>&1 &
done
wait
echo "$(ls "$work/recordings" | wc -l) recordings of one-minute games in $work/recordings"
# And five-minute games, for the proving cost of longer play.
mkdir -p "$work/long"
for maker in $(seq 0 $((makers - 1))); do
  "$build/bench/gulpquest-make-recordings" "$work/long" 300 5 $((1 + maker * 100000)) >/dev/null 2>&1 &
done
wait

load() { taskset -c "$load_cpus" "$build/bench/gulpquest-server-load" "$@"; }
pg_url=$(bash "$root/tests/server/postgres.sh" start "$work/pg")
# The postmaster and the processes it has started; later backends inherit.
postmaster=$(head -n 1 "$work/pg/postmaster.pid")
for pid in "$postmaster" $(pgrep -P "$postmaster"); do taskset -a -p -c "$db_cpus" "$pid" >/dev/null; done

# A new, empty database for each run: a file, or a database in the cluster.
database() {
  local engine=$1 name=$2
  if [[ $engine == sqlite ]]; then
    echo "sqlite:$work/$name.sqlite"
  else
    createdb -h "$work/pg" -U gq "$name"
    echo "${pg_url/\/gulpquest\?/\/$name?}"
  fi
}

for engine in sqlite postgresql; do
  echo
  echo "== $engine"
  load at-rest --db "$(database $engine rest)" --seconds 10 --concurrency "$cores"
  cost=$(load proving-cost --db "$(database $engine cost)" --recordings "$work/recordings" --count 2000 \
    --concurrency "$cores")
  echo "$cost"
  load proving-cost --db "$(database $engine cost_long)" --recordings "$work/long" --count 3000 \
    --concurrency "$cores" | sed 's/^proving cost:/proving cost, five-minute games:/'
  rate=$(awk '/proving rate:/ { printf "%.0f", $3 * 0.8 }' <<<"$cost")
  most=$(( $(ls "$work/recordings" | wc -l) / seconds ))
  (( rate > most )) && rate=$most
  load submit-latency --db "$(database $engine latency)" --recordings "$work/recordings" --rate "$rate" \
    --seconds "$seconds" --concurrency "$cores" || true
  load witnessed --db "$(database $engine witnessed)" --recordings "$work/recordings" --games "$games" \
    --ramp 30 --concurrency "$cores" || true
done
echo
echo "measured $(date -u '+%Y-%m-%d %H:%M UTC') on $(nproc) cores (the server on $load_cpus, PostgreSQL on $db_cpus): $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
