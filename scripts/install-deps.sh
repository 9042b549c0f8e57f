#!/usr/bin/env bash
# Installs what one use of the tree needs, once; quiet when all is there.
# Debian, run as root (or with sudo available).
#   install-deps.sh toy        build and run the native Linux program (run-toy.sh)
#   install-deps.sh windows    build the Windows program and run it under Wine (run-toy.sh --windows)
#   install-deps.sh [tests]    everything the test suite and the packages need (run-tests.sh)
#   install-deps.sh --steps STEP[,STEP...]   what those steps of run-tests.sh need (it asks so)
#   install-deps.sh --list SET the Debian packages of SET (and "npm:" lines), one a line, installing nothing
set -euo pipefail

list=0
if [ "${1:-}" = "--list" ]; then
  list=1
  shift
fi
steps=""
if [ "${1:-}" = "--steps" ]; then
  steps=${2:?"--steps needs a list of steps"}
  set -- steps
fi
set_name=${1:-tests}

# A compiler, CMake with Ninja (the presets build with it) and the image decoder's headers (stb): every build.
build=(cmake ninja-build make g++ pkg-config libstb-dev)
toy=("${build[@]}" libsdl2-dev libx11-dev libxext-dev)
windows=("${build[@]}"
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev
  wine wine32:i386)
tests=("${toy[@]}" "${windows[@]}" python3
  googletest libbenchmark-dev libpixman-1-dev libcairo2-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool x11-utils imagemagick xscreensaver
  emscripten chromium firefox-esr
  nsis zip dpkg-dev lintian desktop-file-utils man-db
  osslsigncode openssl appstream mate-screensaver dbus libglib2.0-bin)

# What each step of run-tests.sh needs: the Linux and browser steps compare
# with the checksums the tree keeps of the Windows program's frames, so
# neither needs mingw-w64 or Wine.
unit=("${toy[@]}" python3 googletest libbenchmark-dev libpixman-1-dev libcairo2-dev)
displays=(python3 xvfb xauth xdotool x11-utils imagemagick)
step_native=("${unit[@]}")
step_sanitize=("${unit[@]}")
step_fuzz=("${unit[@]}" clang libclang-rt-14-dev)
step_windows=("${windows[@]}" googletest "${displays[@]}")
step_linux=("${unit[@]}" "${displays[@]}" xscreensaver)
step_web=("${build[@]}" python3 emscripten chromium firefox-esr)
step_packages=("${tests[@]}")

npm_wanted=0
case $set_name in
  toy) packages=("${toy[@]}") ;;
  windows) packages=("${windows[@]}") ;;
  tests) packages=("${tests[@]}"); npm_wanted=1 ;;
  steps)
    packages=()
    IFS=, read -r -a wanted_steps <<<"$steps"
    for step in "${wanted_steps[@]}"; do
      case $step in
        native|sanitize|fuzz|windows|linux|web|packages) ;;
        *) echo "$0: no step '$step'" >&2; exit 2 ;;
      esac
      declare -n step_packages_ref="step_$step"
      packages+=("${step_packages_ref[@]}")
      unset -n step_packages_ref
      if [ "$step" = web ] || [ "$step" = packages ]; then npm_wanted=1; fi
    done ;;
  *) echo "usage: $0 [--list] [toy | windows | tests] | --steps STEP[,STEP...]" >&2; exit 2 ;;
esac
# The browser tests drive Debian's chromium through puppeteer-core, from npm.
web_tests="$(cd "$(dirname "$0")/.." && pwd)/tests/harness"

if [ $list -eq 1 ]; then
  printf '%s\n' "${packages[@]}" | awk '!seen[$0]++'
  if [ $npm_wanted -eq 1 ]; then echo "npm:puppeteer-core"; fi
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

missing=()
# A machine whose Node.js brings its own npm keeps it (Debian's npm package
# would conflict with that); elsewhere Debian's npm.
if [ $npm_wanted -eq 1 ] && ! command -v npm >/dev/null; then packages+=(npm); fi
for p in $(printf '%s\n' "${packages[@]}" | awk '!seen[$0]++'); do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  if printf '%s\n' "${missing[@]}" | grep -q ':i386$' && ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq >/dev/null
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# puppeteer-core and Lighthouse 12 (for the page's audit), pinned by the
# lockfile into tests/harness/node_modules; neither downloads a browser.
if [ $npm_wanted -eq 1 ] && { [ ! -f "$web_tests/node_modules/puppeteer-core/package.json" ] || [ ! -f "$web_tests/node_modules/lighthouse/package.json" ]; }; then
  echo "Installing puppeteer-core and lighthouse into tests/harness/node_modules" >&2
  (cd "$web_tests" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
