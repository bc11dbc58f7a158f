#!/usr/bin/env bash
# Installs what is missing, builds the page and the scoreboard server, and
# runs the server in the foreground: the page at /, the board at /scores,
# the API under /api/v1 (docs/server-api.md). Arguments go to the server;
# with none it listens on 127.0.0.1:8080 and keeps its scores in an SQLite
# file of the user's. Ctrl+C (SIGINT) or SIGTERM stops it cleanly.
#
# Usage: bash scripts/serve.sh [--listen HOST:PORT] [--db sqlite:PATH | --db postgresql://...] [...]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# emcc's optimizer needs Debian's acorn, which another node may not find.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
cmake --preset web >/dev/null
cmake --build --preset web
cmake --preset release >/dev/null
# The desktop game too: the README records a game with it to send.
cmake --build --preset release --target gulpquest-server gulpquest-verify gulpquest
exec build/release/server/gulpquest-server --web build/web "$@"
