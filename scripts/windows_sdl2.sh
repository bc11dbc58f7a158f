#!/usr/bin/env bash
# Builds SDL2 for 64-bit Windows with the project's mingw-w64 toolchain, from
# Debian's own source package of the very version the Linux build uses, into
# build/windows-sdl2/VERSION/ (the prefix the windows preset searches). A
# second run finds it there and builds nothing.
#
# The source comes through apt with a private, temporary configuration: a
# source list made from the machine's own Debian entries with deb-src added,
# its own lists and cache folders. The machine's apt configuration is only read.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

version=$(dpkg-query -W -f='${Version}' libsdl2-dev 2>/dev/null) || {
  echo "windows_sdl2: libsdl2-dev is not installed (scripts/deps.sh installs it)" >&2
  exit 1
}
prefix=$root/build/windows-sdl2
if [[ -f $prefix/bin/SDL2.dll && -f $prefix/lib/cmake/SDL2/SDL2Config.cmake &&
  $(cat "$prefix/VERSION" 2>/dev/null) == "$version" ]]; then
  echo "SDL2 $version for Windows: $prefix (cached)"
  exit 0
fi

mkdir -p "$root/build"
work=$(mktemp -d "$root/build/windows-sdl2-work.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/parts" "$work/source"

# The Debian release's entries, deb-src for each: one-line entries of
# sources.list files, and stanzas of deb822 .sources files, that are enabled.
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[[ -n $codename ]] || { echo "windows_sdl2: /etc/os-release names no Debian release" >&2; exit 1; }
{
  for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $list ]] && sed -n 's/^[[:space:]]*deb[[:space:]]\+/deb-src /p' "$list"
  done
  for sources in /etc/apt/sources.list.d/*.sources; do
    [[ -f $sources ]] || continue
    awk '
      function flush() {
        if (types ~ /(^| )deb( |$)/ && enabled != "no" && uris != "")
          print "Types: deb-src\nURIs: " uris "\nSuites: " suites "\nComponents: " components \
            (signed != "" ? "\nSigned-By: " signed : "") "\n"
        types = uris = suites = components = signed = enabled = ""
      }
      /^[[:space:]]*#/ { next }
      /^[[:space:]]*$/ { flush(); next }
      { key = tolower($1); sub(/^[^:]*:[[:space:]]*/, "") }
      key == "types:" { types = $0 } key == "uris:" { uris = $0 } key == "suites:" { suites = $0 }
      key == "components:" { components = $0 } key == "signed-by:" { signed = $0 } key == "enabled:" { enabled = $0 }
      END { flush() }' "$sources" >"$work/parts/$(basename "$sources")"
  done
} | grep -E "[[:space:]]$codename(-[a-z]+)?[[:space:]]" >"$work/sources.list" || true
# deb822 stanzas are kept only where one of their suites is the release's.
for part in "$work"/parts/*.sources; do
  [[ -f $part ]] || continue
  awk -v release="$codename" 'BEGIN { RS = ""; ORS = "\n\n" }
    { if (match($0, "Suites:[^\n]*")) { n = split(substr($0, RSTART + 7, RLENGTH - 7), s, " ")
        for (i = 1; i <= n; ++i) if (s[i] == release || index(s[i], release "-") == 1) { print; next } } }' \
    "$part" >"$part.kept"
  mv "$part.kept" "$part"
done
if [[ ! -s $work/sources.list ]] && ! compgen -G "$work/parts/*.sources" >/dev/null; then
  echo "windows_sdl2: no Debian $codename entry found in the apt configuration" >&2
  exit 1
fi

apt_private=(
  -o "Dir::Etc::SourceList=$work/sources.list"
  -o "Dir::Etc::SourceParts=$work/parts"
  -o "Dir::State::Lists=$work/lists"
  -o "Dir::Cache=$work/cache"
  -o "APT::Sandbox::User=root"
)
echo "SDL2 $version for Windows: fetching Debian's source package libsdl2"
apt-get "${apt_private[@]}" update -qq
(cd "$work/source" && apt-get "${apt_private[@]}" source -qq "libsdl2=$version" >/dev/null)
source_dir=$(find "$work/source" -mindepth 1 -maxdepth 1 -type d -name 'libsdl2-*' | head -n 1)
[[ -n $source_dir ]] || { echo "windows_sdl2: the source package did not unpack" >&2; exit 1; }

echo "SDL2 $version for Windows: building"
cmake -S "$source_dir" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_INSTALL_PREFIX="$prefix.partial" \
  -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF >"$work/configure.txt" ||
  { cat "$work/configure.txt" >&2; exit 1; }
cmake --build "$work/build" -j "${GULPQUEST_JOBS:-$(nproc)}" >"$work/build.txt" ||
  { tail -n 40 "$work/build.txt" >&2; exit 1; }
rm -rf "$prefix.partial"
cmake --install "$work/build" --strip >/dev/null
echo "$version" >"$prefix.partial/VERSION"
rm -rf "$prefix"
mv "$prefix.partial" "$prefix"
echo "SDL2 $version for Windows: $prefix"
