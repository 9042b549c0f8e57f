#!/usr/bin/env bash
# Builds everything and runs the whole suite, in steps:
#   native    the unit tests, the checksum sweep, the layer and resource checks
#   sanitize  the same under AddressSanitizer + UndefinedBehaviorSanitizer; the
#             frame drawn by helper threads under ThreadSanitizer
#   fuzz      every libFuzzer target, a short bounded run on its committed corpus
#   windows   the i686 build under Wine: unit tests, checksum, the Windows
#             layer, the real program end to end on private Xvfb displays
#   linux     the Linux program end to end beside the Windows program's
#             pictures, plain and under the sanitizers
#   web       the checksum under node; the page in headless chromium against
#             the Windows program's frames
#   packages  the .deb, the Windows installer and zip, the page: made by
#             scripts/package.sh, then installed, run and removed; made
#             once more elsewhere for the same bytes
# The Linux and browser steps compare their pictures with the checksums the
# tree keeps of the Windows program's frames (tests/harness/windows_frames.json,
# checked by the windows step): `--only linux,web` needs no mingw-w64 or Wine.
# Each configuration is a CMake preset (CMakePresets.json); the steps build
# their configurations side by side and run as soon as what they need is
# built, so the steps that wait on real screens overlap with those that
# compute. Each step's output goes to build/logs/<step>.log and is shown when
# the step ends (in full when it failed).
#   --only STEP[,STEP...]  just these steps (and the builds they need)
#   --web-soak             the browser soak runs 10,000 frames (about six minutes) instead of 450
# A step is a function step_NAME below, its name in STEPS, the builds it
# waits for (`built PRESET`) added to `needed`, and its packages in
# scripts/install-deps.sh. No process a step starts outlives it: X programs
# get no session bus to autolaunch, and what a step leaves running is ended
# and fails the step.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
STEPS=(native sanitize fuzz windows linux web packages)
only=""
export UNDAREL_WEB_SOAK=450
while [ $# -gt 0 ]; do
  case $1 in
    --only) only=${2:-}; shift ;;
    --only=*) only=${1#--only=} ;;
    --web-soak) UNDAREL_WEB_SOAK=10000 ;;
    *) echo "usage: $0 [--only STEP[,STEP...]] [--web-soak]   steps: ${STEPS[*]}" >&2; exit 2 ;;
  esac
  shift
done
selected=("${STEPS[@]}")
if [ -n "$only" ]; then
  IFS=, read -r -a selected <<<"$only"
  for s in "${selected[@]}"; do
    [[ " ${STEPS[*]} " == *" $s "* ]] || { echo "$0: no step '$s' (steps: ${STEPS[*]})" >&2; exit 2; }
  done
fi
wants() { [[ " ${selected[*]} " == *" $1 "* ]]; }

# Installs only what is missing (quiet when everything is there).
"$here/scripts/install-deps.sh" --steps "$(IFS=,; echo "${selected[*]}")"

cd "$here"
jobs=$(nproc)
logs=$here/build/logs
rm -rf "$logs"
mkdir -p "$logs"
started=$SECONDS

# ---- builds: each configuration once, all side by side, their compiles and
# links sharing one pool of as many job slots as there are cores
# (scripts/job-slot.sh), niced like the steps that only compute. A free slot
# goes to the build on the longest path first: the Windows build (its
# end-to-end tests run in real time, one after another on a small machine),
# then those of the Linux step, then the page, then the rest.
slots=$(mktemp -d)
trap 'rm -rf "$slots"' EXIT
export UNDAREL_JOB_SLOTS="$slots:$jobs"
launch=$here/scripts/job-slot.sh
declare -A priority=([windows]=0 [native]=1 [sanitize]=1 [web]=2 [fuzz]=3 [tsan]=3)
# ctest lists a GoogleTest program's cases when it first loads a tree after
# the program changed, writing the list as it goes: two steps that load the
# same tree at once (the native and sanitize trees serve the linux step too)
# would read each other's half-written lists. So each native tree is listed
# once here, as its build ends; the cross-compiled ones serve one step each.
discover() {
  case $1 in native|sanitize) ctest --test-dir "$here/build/$1" -N >/dev/null ;; esac
}
build() {
  local preset=$1
  if cmake --preset "$preset" -DCMAKE_C_COMPILER_LAUNCHER="$launch" -DCMAKE_CXX_COMPILER_LAUNCHER="$launch" \
       -DCMAKE_C_LINKER_LAUNCHER="$launch" -DCMAKE_CXX_LINKER_LAUNCHER="$launch" >"$logs/build-$preset.log" 2>&1 &&
     UNDAREL_JOB_PRIORITY=${priority[$preset]} nice -n 5 cmake --build --preset "$preset" -j"$jobs" \
       >>"$logs/build-$preset.log" 2>&1 &&
     discover "$preset" >>"$logs/build-$preset.log" 2>&1; then
    echo ok >"$logs/build-$preset.done"
  else
    echo failed >"$logs/build-$preset.done"
  fi
}
# Waits for a configuration's build; fails when it failed.
built() {
  while [ ! -f "$logs/build-$1.done" ]; do sleep 1; done
  if [ "$(cat "$logs/build-$1.done")" != ok ]; then
    echo "FAILED: the $1 build (build/logs/build-$1.log):"
    tail -n 60 "$logs/build-$1.log"
    return 1
  fi
}
needed=()
{ wants native || wants linux; } && needed+=(native)
{ wants sanitize || wants linux; } && needed+=(sanitize)
wants fuzz && needed+=(fuzz)
wants sanitize && needed+=(tsan)
{ wants windows || wants packages; } && needed+=(windows)
{ wants web || wants packages; } && needed+=(web)
export NODE_PATH=/usr/share/nodejs  # emscripten's optimiser finds its acorn there
for p in "${needed[@]}"; do build "$p" & done

# The Wine prefix of the Windows unit tests, made once, while things build
# (with no window manager on the test display, Wine must not wait for one).
# The end-to-end tests make their own (tests/harness).
export WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
if wants windows; then
  ( if [ ! -f "$here/build/win/wineprefix/system.reg" ]; then
      mkdir -p "$here/build/win"
      WINEPREFIX="$here/build/win/wineprefix" "$here/scripts/with-xvfb.sh" \
        sh -c 'wineboot --init >/dev/null 2>&1
               wine reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
               wineserver -w'
    fi
    touch "$logs/wineprefix.done" ) &
fi

# ---- the steps. Those that only compute run niced, so that the programs on
# the test displays, which count frames in real time, get the cores first.
step_native() {
  built native && ctest --preset native -j"$jobs"
}
step_sanitize() {
  built sanitize && nice -n 5 ctest --preset sanitize -j"$jobs" || return 1
  # The frame drawn in stripes by helper threads, under ThreadSanitizer (that
  # test alone: the other toy tests replace malloc).
  built tsan && TSAN_OPTIONS=halt_on_error=1 nice -n 5 build/tsan/tests/threaded_frame_tests
}
step_fuzz() {
  built fuzz && nice -n 5 "$here/scripts/fuzz.sh" --built
}
step_windows() {
  built windows || return 1
  while [ ! -f "$logs/wineprefix.done" ]; do sleep 1; done
  # A test that fails is run once more (the preset says so): the end-to-end
  # tests read a real screen under Wine and can lose a race with a loaded
  # machine; the output keeps the failed attempt, so a flaky test shows.
  WINEPREFIX="$here/build/win/wineprefix" "$here/scripts/with-xvfb.sh" \
    sh -c 'ctest --preset windows -j"$0"; rc=$?; wineserver -k 2>/dev/null; exit $rc' "$jobs"
}
step_linux() {
  built native && built sanitize || return 1
  # They read real screens and count frames: as many at once as the Wine
  # prefixes of the end-to-end tests (a third of the cores, 1 to 4). The same
  # program built with the sanitizers goes, beside them, through bad input,
  # the hack modes, storms and refused allocations (not the pictures and keys
  # again, nor the soak: the sanitizer's quarantine holds freed memory).
  local e2e=$((jobs / 3)) status=0
  [ $e2e -lt 1 ] && e2e=1
  [ $e2e -gt 4 ] && e2e=4
  ctest --preset linux-sanitize >"$logs/linux-sanitize.log" 2>&1 &
  local sanitized=$!
  ctest --preset linux -j$e2e || status=1
  wait $sanitized || status=1
  cat "$logs/linux-sanitize.log"
  return $status
}
step_packages() {
  # The packages from the trees of the other steps (the .deb from a hardened
  # tree of its own), then the tests that install them: the .deb in a
  # throwaway root (on this machine itself under CI=true or
  # UNDAREL_HOST_INSTALL=1), the installer in a Wine prefix of its own.
  built windows && built web || return 1
  export UNDAREL_PACKAGE_WIN="$here/build/win" UNDAREL_PACKAGE_WEB="$here/build/web" UNDAREL_BUILD="$here/build"
  "$here/scripts/package.sh" "$here/build/packages/dist" &&
    PYTHONPATH="$here/tests" python3 "$here/tests/packages/test_packages.py" "$here/build/packages"
}
step_web() {
  built web && ctest --preset web -j2
}

# No X program of the suite may autolaunch a session bus (libdbus and GDBus
# do so only while this is unset); a test that needs one starts its own.
export DBUS_SESSION_BUS_ADDRESS=disabled:
# Every process a step starts carries its mark in its environment; once the
# step has ended (and a few seconds given to what is still closing), whatever
# still carries it is listed, ended, and fails the step.
run_mark="$$-$(date +%s%N)"
left_running() {
  local f pid
  for f in $(grep -lzxF "UNDAREL_SUITE_STEP=$run_mark-$1" /proc/[0-9]*/environ 2>/dev/null); do
    pid=${f#/proc/}
    pid=${pid%/environ}
    echo "$pid $(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline")"
  done
}
end_left_running() {
  local left tries=0
  while left=$(left_running "$1") && [ -n "$left" ] && [ $tries -lt 5 ]; do
    sleep 1
    tries=$((tries + 1))
  done
  [ -z "$left" ] && return 0
  echo "FAILED: the $1 step left these running (now ended):"
  echo "$left"
  echo "$left" | while read -r p _; do kill -9 "$p" 2>/dev/null; done
  return 1
}

declare -A pid
for s in "${selected[@]}"; do
  ( set +e; start=$SECONDS
    UNDAREL_SUITE_STEP="$run_mark-$s" "step_$s" >"$logs/$s.log" 2>&1; rc=$?
    end_left_running "$s" >>"$logs/$s.log" 2>&1 || rc=1
    echo "$rc $((SECONDS - start))" >"$logs/$s.result" ) &
  pid[$s]=$!
done

# Each step's output as it ends, in the order they end.
status=0
pending=("${selected[@]}")
while [ ${#pending[@]} -gt 0 ]; do
  rest=()
  for s in "${pending[@]}"; do
    if [ -f "$logs/$s.result" ]; then
      read -r rc took <"$logs/$s.result"
      if [ "$rc" -eq 0 ]; then
        printf '\n== %s: passed in %d s (at %d s)\n' "$s" "$took" "$((SECONDS - started))"
        grep -E 'tests passed|inputs, no finding|checksum' "$logs/$s.log" || true
      else
        printf '\n== %s: FAILED after %d s (at %d s); build/logs/%s.log:\n' "$s" "$took" "$((SECONDS - started))" "$s"
        cat "$logs/$s.log"
        status=1
      fi
    else
      rest+=("$s")
    fi
  done
  pending=("${rest[@]}")
  [ ${#pending[@]} -gt 0 ] && sleep 1
done
wait

printf '\n== done in %d s:' "$((SECONDS - started))"
for s in "${selected[@]}"; do read -r rc took <"$logs/$s.result"; printf ' %s %d s%s,' "$s" "$took" "$([ "$rc" -eq 0 ] || echo ' FAILED')"; done
echo
if [ $status -eq 0 ]; then echo "all test steps passed"; else echo "some test steps FAILED"; fi
exit $status
