#!/usr/bin/env bash
# A throwaway PostgreSQL cluster in a folder of its own, reached only through
# a socket in that folder (no TCP port), for the tests and the load tools.
#   postgres.sh start DIR   makes and starts it, prints its URL (database "gulpquest")
#   postgres.sh stop DIR    stops it at once and removes DIR
#   postgres.sh pause DIR   stops it at once and keeps DIR, as a crash would
#   postgres.sh resume DIR  starts it again after a pause
# PostgreSQL will not run as root: as root, the cluster runs as "postgres".
# PG_BIN names the folder of initdb and pg_ctl when they are elsewhere; without
# them the script ends with status 3. DIR's parent must be open to "postgres"
# (as /tmp is), and DIR holds no spaces.
set -euo pipefail

usage() {
  echo "usage: $0 start|stop DIR" >&2
  exit 2
}
[[ $# -eq 2 ]] || usage
command=$1
dir=$2

# Sets pg_bin, the folder of initdb and pg_ctl, or ends the script with status 3.
find_binaries() {
  pg_bin=${PG_BIN:-}
  if [[ -z "$pg_bin" ]]; then
    for candidate in /usr/lib/postgresql/*/bin; do
      [[ -x "$candidate/initdb" ]] && pg_bin=$candidate
    done
  fi
  if [[ -z "$pg_bin" || ! -x "$pg_bin/initdb" ]]; then
    echo "$0: PostgreSQL's initdb and pg_ctl not found (Debian's postgresql package; or set PG_BIN)" >&2
    exit 3
  fi
}

start_server() {
  "${as_owner[@]}" "$pg_bin/pg_ctl" -D "$dir" -l "$dir/server.log" -s -w \
    -o "-k $dir -c listen_addresses='' -c shared_buffers=16MB -c max_connections=100" start >&2 ||
    { cat "$dir/server.log" >&2; exit 1; }
}

as_owner=()
[[ $(id -u) -eq 0 ]] && as_owner=(runuser -u postgres --)

case "$command" in
  start)
    find_binaries
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    [[ $(id -u) -eq 0 ]] && chown postgres: "$dir"
    "${as_owner[@]}" "$pg_bin/initdb" -D "$dir" -A trust -U gq -E UTF8 --locale=C.UTF-8 -N >"$dir.initdb.log" 2>&1 ||
      { cat "$dir.initdb.log" >&2; rm -f "$dir.initdb.log"; exit 1; }
    rm -f "$dir.initdb.log"
    start_server
    "$pg_bin/createdb" -h "$dir" -U gq gulpquest
    echo "postgresql://gq@/gulpquest?host=$dir"
    ;;
  pause)
    find_binaries
    "${as_owner[@]}" "$pg_bin/pg_ctl" -D "$dir" -s -m immediate -w stop >&2
    ;;
  resume)
    find_binaries
    start_server
    ;;
  stop)
    [[ -d "$dir" ]] || exit 0
    if [[ -f "$dir/postmaster.pid" ]]; then
      find_binaries
      "${as_owner[@]}" "$pg_bin/pg_ctl" -D "$dir" -s -m immediate -w stop >&2 || true
    fi
    rm -rf "$dir"
    ;;
  *) usage ;;
esac
