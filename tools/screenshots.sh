#!/usr/bin/env bash
# Rebuilds the README's screenshots, docs/screenshots/*.png, from the real game
# code with gulpquest-shot. The same start and keys give the same pictures.
#
# Usage: tools/screenshots.sh [BUILD_DIR]    (default build/shots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/shots}
out=docs/screenshots

# A build directory of its own is configured here; one given is used as it is.
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGULPQUEST_TESTS=OFF -DGULPQUEST_BENCHMARKS=OFF >/dev/null
fi
cmake --build "$build" --target gulpquest-shot >/dev/null
shot() { "$build/tools/gulpquest-shot" --scale 2 "$@"; }

# The title, as it waits for the first key.
shot "$out/title.png"

# Level 1 in play: past the title and "(Press any key to begin)", Pelto walks down and left to eat two food items,
# arms a bomb and leaves it counting down next to two monsters.
keys="t=0.5:space +0.5:space"
for key in down down left left left left left left left left left left up up up up b right right; do
  keys+=" +0.15:$key"
done
shot --start 1003 --keys "$keys" --until 4.6 "$out/level.png"

echo "Wrote $out/title.png and $out/level.png"
