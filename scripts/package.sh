#!/usr/bin/env bash
# Makes every artifact into dist/ with their SHA-256 sums: the Windows
# installer and the zip of the screen saver, the Debian package and the web
# page (build/web/page, whatever that folder holds, under dist/web/).
# Builds what it needs in build/package/ (the Windows program, the page) and
# through packaging/build-deb.sh; scripts/install-deps.sh first on a fresh
# machine. UNDAREL_PACKAGE_WIN and UNDAREL_PACKAGE_WEB name configured trees
# to take the program and the page from instead (run-tests.sh passes its own).
#   scripts/package.sh [DIST_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dist=${1:-$here/dist}
build=${UNDAREL_BUILD:-$here/build}/package
jobs=${UNDAREL_JOBS:-$(nproc)}
mkdir -p "$dist" "$build"
dist=$(cd "$dist" && pwd)
# Only what an earlier run made there goes.
rm -rf "$dist/web" "$dist/SHA256SUMS" "$dist"/undarel-*-setup.exe "$dist"/undarel-*-windows.zip "$dist"/undarel_*.deb

quiet() {
  local log
  log=$(mktemp)
  if ! "$@" >"$log" 2>&1; then
    tail -n 40 "$log"; rm -f "$log"; echo "package.sh: FAILED: $*" >&2; exit 1
  fi
  rm -f "$log"
}

echo "Windows program" >&2
win=${UNDAREL_PACKAGE_WIN:-$build/win}
if [ -z "${UNDAREL_PACKAGE_WIN:-}" ]; then
  quiet cmake -S "$here" -B "$win" -DUNDAREL_TESTS=OFF -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-i686.cmake"
fi
quiet cmake --build "$win" --target undarel -j"$jobs"
version=$(sed -n 's/^#define UNDAREL_VERSION "\(.*\)"$/\1/p' "$win/version/undarel_version.h")

echo "Windows installer and zip" >&2
quiet makensis -V2 -DVERSION="$version" -DSCR="$win/undarel.scr" -DICON="$here/resources/icon_main.ico" \
  -DOUTFILE="$dist/undarel-$version-setup.exe" "$here/packaging/windows/undarel.nsi"
zipdir=$build/zip/undarel-$version
rm -rf "$build/zip"
mkdir -p "$zipdir"
cp "$win/undarel.scr" "$zipdir/"
sed "s/@VERSION@/$version/g" "$here/packaging/windows/README.txt.in" | sed 's/$/\r/' > "$zipdir/README.txt"
touch -d "@$(git -C "$here" log -1 --format=%ct 2>/dev/null || date +%s)" "$zipdir"/*
(cd "$build/zip" && zip -q -X -r "$dist/undarel-$version-windows.zip" "undarel-$version")

echo "Debian package" >&2
UNDAREL_JOBS=$jobs quiet "$here/packaging/build-deb.sh" "$build/deb" "$dist"

echo "web page" >&2
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
web=${UNDAREL_PACKAGE_WEB:-$build/web}
if [ -z "${UNDAREL_PACKAGE_WEB:-}" ]; then quiet emcmake cmake -S "$here" -B "$web"; fi
quiet cmake --build "$web" -j"$jobs"
cp -r "$web/page" "$dist/web"

(cd "$dist" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | sort | xargs sha256sum > SHA256SUMS)
echo "$dist:" >&2
(cd "$dist" && ls -l --time-style=+ . web | sed 1d) >&2
