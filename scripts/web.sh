#!/usr/bin/env bash
# Installs what is missing, builds the web page into build/web/ and serves it
# at http://127.0.0.1:PORT/ (8000 unless given) until stopped with Ctrl+C.
# The folder is static: any web host can serve it as it is.
#
# Usage: bash scripts/web.sh [PORT]
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8000}
if [[ ! "$port" =~ ^[0-9]+$ ]] || ((port < 1 || port > 65535)); then
  echo "usage: bash scripts/web.sh [PORT]   (PORT 1 to 65535, default 8000)" >&2
  exit 2
fi
bash scripts/deps.sh
# emcc's optimizer needs Debian's acorn, which another node may not find.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
cmake --preset web >/dev/null
cmake --build --preset web
echo "Gulpquest is at http://127.0.0.1:$port/ (Ctrl+C stops the server)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web
