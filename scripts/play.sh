#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it in a window.
# Extra arguments go to the game (e.g. none at all for full screen: pass "").
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
if [[ $# -eq 0 ]]; then set -- -W; fi
exec build/release/gulpquest "$@"
