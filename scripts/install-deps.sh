#!/usr/bin/env bash
# Installs what the build, the tests and the toy need, once; quiet when all is there.
# Debian, run as root (or with sudo available).
set -euo pipefail

packages=(
  cmake ninja-build make g++ pkg-config python3
  googletest libbenchmark-dev libpixman-1-dev libcairo2-dev libstb-dev
  clang libclang-rt-14-dev
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev
  wine wine32:i386
  xvfb xauth xdotool x11-utils imagemagick
  libsdl2-dev libx11-dev libxext-dev xscreensaver
  emscripten chromium
)

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq >/dev/null
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The browser tests drive Debian's chromium through puppeteer-core, from npm
# (the machine's own node and npm: Debian's npm package would conflict with
# them), pinned by the lockfile into tests/web/node_modules; it downloads no browser.
web_tests="$(cd "$(dirname "$0")/.." && pwd)/tests/web"
if [ ! -f "$web_tests/node_modules/puppeteer-core/package.json" ]; then
  echo "Installing puppeteer-core into tests/web/node_modules" >&2
  (cd "$web_tests" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
