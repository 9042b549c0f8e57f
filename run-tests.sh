#!/usr/bin/env bash
# Builds everything and runs the whole suite: the native unit tests (plain and
# under AddressSanitizer + UBSan), the same tests cross-compiled and run under
# Wine, the Windows-layer tests and the end-to-end tests of the real program
# under Wine on a private Xvfb, then the Linux program end to end, beside the
# Windows program's pictures, the browser page in headless chromium
# against the Windows program's frames, and the packages.
#   --web-soak   the browser soak runs 10,000 frames (about six minutes) instead of 450
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
web_soak=450
for arg in "$@"; do
  case $arg in
    --web-soak) web_soak=10000 ;;
    *) echo "usage: $0 [--web-soak]" >&2; exit 2 ;;
  esac
done
"$here/scripts/install-deps.sh"

root=${UNDAREL_BUILD:-$here/build}
jobs=$(nproc)
status=0

step() { printf '\n== %s (at %d s)\n' "$*" "$SECONDS"; }
# Runs a build step quietly; shows its log when it fails.
quiet() {
  local log
  log=$(mktemp)
  if ! "$@" >"$log" 2>&1; then
    tail -n 60 "$log"
    rm -f "$log"
    echo "FAILED: $*" >&2
    exit 1
  fi
  rm -f "$log"
}

step "native build and tests"
quiet cmake -S "$here" -B "$root/native"
quiet cmake --build "$root/native" -j"$jobs"
ctest --test-dir "$root/native" --output-on-failure -j"$jobs" -LE linux_e2e || status=1

step "native tests under AddressSanitizer and UndefinedBehaviorSanitizer"
quiet cmake -S "$here" -B "$root/sanitize" -DUNDAREL_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
quiet cmake --build "$root/sanitize" -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$root/sanitize" --output-on-failure -j"$jobs" -E '^resources_' -LE linux_e2e || status=1
# The frame drawn in stripes by helper threads, under ThreadSanitizer (that test alone).
quiet cmake -S "$here" -B "$root/tsan" -DUNDAREL_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
quiet cmake --build "$root/tsan" -j"$jobs" --target threaded_frame_tests
TSAN_OPTIONS=halt_on_error=1 "$root/tsan/tests/threaded_frame_tests" || status=1

step "fuzz targets (libFuzzer + ASan + UBSan), short bounded runs on the committed corpus"
"$here/scripts/fuzz.sh" || status=1

step "Windows build, tests under Wine, end-to-end tests"
quiet cmake -S "$here" -B "$root/win" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-i686.cmake"
quiet cmake --build "$root/win" -j"$jobs"
export WINEPREFIX="$root/win/wineprefix"
export WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
# A prefix of its own, made once; the unit tests create windows, so they get a
# private display too (the end-to-end tests start their own).
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$here/scripts/with-xvfb.sh" sh -c 'wineboot --init >/dev/null 2>&1; wineserver -w'
fi
# A test that fails is run once more: the end-to-end tests read a real screen
# under Wine and can lose a race with a loaded machine; the output keeps the
# failed attempt, so a flaky test shows.
"$here/scripts/with-xvfb.sh" sh -c 'ctest --test-dir "$0" --output-on-failure -j"$1" --repeat until-pass:2; rc=$?; wineserver -k 2>/dev/null; exit $rc' \
  "$root/win" "$jobs" || status=1

step "Linux program end to end (its pictures beside the Windows program's)"
# One at a time: they read real screens and count frames. A failing one is run
# once more, as the Windows end-to-end tests are.
ctest --test-dir "$root/native" --output-on-failure -L linux_e2e --repeat until-pass:2 || status=1
# The same program built with AddressSanitizer + UBSan, through bad input, the
# hack modes, storms and refused allocations (not the pictures and keys again,
# nor the soak: the sanitizer's quarantine holds freed memory).
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$root/sanitize" --output-on-failure -L linux_e2e -E 'pixels|soak|controls' --repeat until-pass:2 || status=1

step "browser page (WebAssembly) in headless chromium, against the Windows frames"
# emscripten's optimiser finds its acorn there; its system libraries come
# prebuilt with Debian's package (a frozen cache), so nothing is built for them.
export NODE_PATH=/usr/share/nodejs
quiet emcmake cmake -S "$here" -B "$root/web"
quiet cmake --build "$root/web" -j"$jobs"
if python3 "$here/tests/e2e/windows_frames.py" "$root/win" "$root/web/windows-frames"; then
  node "$here/tests/web/browser_test.js" "$root/web/page" "$root/web/windows-frames" \
    --soak "$web_soak" --shots "$root/web/screenshots" || status=1
  node "$here/tests/web/resize_test.js" "$root/web/page" --shots "$root/web/screenshots" || status=1
else
  echo "FAILED: the Windows frames for the browser tests" >&2
  status=1
fi

step "packages: the .deb, the Windows installer and zip, the page; installed, run and removed"
# The packages from the trees above (the .deb from a hardened tree of its
# own), then the tests that install them: the .deb on this machine (dpkg -i,
# then dpkg -r), the installer in a Wine prefix of their own.
if UNDAREL_PACKAGE_WIN="$root/win" UNDAREL_PACKAGE_WEB="$root/web" UNDAREL_BUILD="$root" \
    "$here/scripts/package.sh" "$root/packages/dist" 2>/dev/null; then
  python3 "$here/tests/packages/test_packages.py" "$root/packages" || status=1
else
  echo "FAILED: scripts/package.sh" >&2
  status=1
fi

step "done"
if [ $status -eq 0 ]; then echo "all test steps passed"; else echo "some test steps FAILED"; fi
exit $status
