#!/usr/bin/env bash
# Installs the Debian packages the game, its tools and its tests need, if any
# is missing. Uses sudo when not run as root.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config clang-format clang libclang-rt-14-dev llvm
  libsdl2-dev libncurses-dev libfreetype-dev libpng-dev
  googletest libgtest-dev libbenchmark-dev
  fonts-pc-extra
  xvfb xauth xdotool x11-apps x11-utils openbox imagemagick tmux libxtst-dev locales
  desktop-file-utils appstream
  dpkg-dev file lintian
  emscripten nodejs chromium python3
  g++-mingw-w64-x86-64-posix wine wine64 unzip
  libboost-dev libsqlite3-dev sqlite3 libpq-dev libsodium-dev nlohmann-json3-dev libicu-dev postgresql curl
  redis-server libhiredis-dev
)
# Debian's nodejs comes without npm; another nodejs (NodeSource's) brings its own.
command -v npm >/dev/null || packages+=(npm)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
