#!/usr/bin/env bash
# Builds Undarel for Windows and runs it under Wine on the current display.
# Arguments pass through: none or /s full screen, /p HWND preview, /c (or
# anything else) the help box.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/install-deps.sh"

build=${UNDAREL_BUILD:-$here/build}/win
log=$(mktemp)
if ! { cmake -S "$here" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-i686.cmake" &&
       cmake --build "$build" --target undarel -j"$(nproc)"; } >"$log" 2>&1; then
  tail -n 60 "$log"; rm -f "$log"; exit 1
fi
rm -f "$log"

if [ -z "${DISPLAY:-}" ]; then
  echo "run-toy.sh: no X display (DISPLAY is not set); the toy needs one." >&2
  exit 1
fi
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix-run}
export WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=${WINEDEBUG:--all}
exec wine "$build/undarel.scr" "$@"
