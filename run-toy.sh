#!/usr/bin/env bash
# Builds Undarel and runs it on the current display: the native Linux program
# by default, the Windows program under Wine with --windows first. Arguments
# pass through.
#   ./run-toy.sh                  full screen (--window 1024x768, -root, -window-id ID,
#                                 --auto, --seed N, --scale N, --fps: see --help)
#   ./run-toy.sh --help | --version   the native program's, without a display
#   ./run-toy.sh --windows [/s | /p HWND | /c]
#
# It installs only what the chosen program needs (scripts/install-deps.sh toy
# or windows) and builds it without the tests, in build/toy/ (run-tests.sh
# keeps its own trees).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

windows=0
if [ "${1:-}" = "--windows" ]; then
  windows=1
  shift
fi
if [ $windows -eq 1 ]; then
  "$here/scripts/install-deps.sh" windows
  build=${UNDAREL_BUILD:-$here/build}/toy/win
  configure=(cmake -S "$here" --preset windows -B "$build" -DUNDAREL_TESTS=OFF)
else
  "$here/scripts/install-deps.sh" toy
  build=${UNDAREL_BUILD:-$here/build}/toy/native
  configure=(cmake -S "$here" --preset native -B "$build" -DUNDAREL_TESTS=OFF)
fi
log=$(mktemp)
if ! { "${configure[@]}" && cmake --build "$build" --target undarel -j"$(nproc)"; } >"$log" 2>&1; then
  tail -n 60 "$log"; rm -f "$log"; exit 1
fi
rm -f "$log"

# The native program answers --help and --version without a display.
if [ $windows -eq 0 ]; then
  for a in "$@"; do
    case $a in --help|-help|-h|--version|-version) exec "$build/undarel" "$@" ;; esac
  done
fi
if [ -z "${DISPLAY:-}" ]; then
  echo "run-toy.sh: no X display (DISPLAY is not set); the toy needs one." >&2
  exit 1
fi
[ $windows -eq 0 ] && exec "$build/undarel" "$@"
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix-run}
export WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=${WINEDEBUG:--all}
exec wine "$build/undarel.scr" "$@"
