#!/usr/bin/env bash
# Makes every artifact into dist/ with their SHA-256 sums: the Windows
# installer and the zip of the screen saver, the Debian package and the web
# page (build/web/page, whatever that folder holds, under dist/web/).
# Builds what it needs in build/package/ (the Windows program, the page) and
# through packaging/build-deb.sh; scripts/install-deps.sh first on a fresh
# machine. UNDAREL_PACKAGE_WIN and UNDAREL_PACKAGE_WEB name configured trees
# to take the program and the page from instead (run-tests.sh passes its own).
#   scripts/package.sh [DIST_DIR]
#
# Reproducible: every date inside the artifacts is SOURCE_DATE_EPOCH, by
# default the last commit's, so that two runs of the same commit give the
# same bytes. The Windows files are signed with osslsigncode (the screen
# saver, the installer and the uninstaller inside it); a signature holds the
# moment of signing, so the unsigned forms, the same bytes on every run, stay
# in build/package/unsigned/ (the .scr, the zip and the installer).
#   UNDAREL_SIGN_PFX=cert.pfx UNDAREL_SIGN_PASSWORD=... scripts/package.sh
# signs with that certificate; without one a throwaway test certificate is
# made (build/package/signing/), so that the signing path runs every time.
# The certificate that signed is left in build/package/signing/cert.pem.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dist=${1:-$here/dist}
build=${UNDAREL_BUILD:-$here/build}/package
jobs=${UNDAREL_JOBS:-$(nproc)}
mkdir -p "$dist" "$build"
dist=$(cd "$dist" && pwd)
# Only what an earlier run made there goes.
rm -rf "$dist/web" "$dist/SHA256SUMS" "$dist"/undarel-*-setup.exe "$dist"/undarel-*-windows.zip "$dist"/undarel_*.deb
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$here" log -1 --format=%ct)}
export TZ=UTC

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

echo "signing certificate" >&2
signing=$build/signing
rm -rf "$signing"
mkdir -p "$signing"
chmod 700 "$signing"
if [ -n "${UNDAREL_SIGN_PFX:-}" ]; then
  pfx=$(cd "$(dirname "$UNDAREL_SIGN_PFX")" && pwd)/$(basename "$UNDAREL_SIGN_PFX")
  password=${UNDAREL_SIGN_PASSWORD:-}
else
  pfx=$signing/test.pfx
  password=$(head -c 18 /dev/urandom | base64)
  quiet openssl req -x509 -newkey rsa:3072 -sha256 -nodes -days 30 \
    -subj "/CN=Undarel test signing (not trusted)/O=The Undarel developers" \
    -addext "extendedKeyUsage=codeSigning" -keyout "$signing/test.key" -out "$signing/test.pem"
  quiet openssl pkcs12 -export -inkey "$signing/test.key" -in "$signing/test.pem" -passout "pass:$password" -out "$pfx"
  rm -f "$signing/test.key"
fi
# The password only for as long as this run signs.
trap 'rm -f "$signing/password"' EXIT
printf '%s' "$password" > "$signing/password"
quiet openssl pkcs12 -in "$pfx" -passin "file:$signing/password" -nokeys -out "$signing/cert.pem"
# NSIS runs the same command on the uninstaller and on the installer.
cat > "$signing/sign.sh" <<EOF
#!/bin/sh
set -e
osslsigncode sign -pkcs12 "$pfx" -readpass "$signing/password" -h sha256 -n "Undarel" \\
  -in "\$1" -out "\$1.signed" >/dev/null
mv "\$1.signed" "\$1"
EOF
chmod 700 "$signing/sign.sh"

echo "Windows installer and zip" >&2
unsigned=$build/unsigned
rm -rf "$unsigned" "$build/zip" "$build/win-files"
mkdir -p "$unsigned" "$build/win-files"
files=$build/win-files
# The downloads carry the program without its debug data.
i686-w64-mingw32-strip --strip-all -o "$unsigned/undarel.scr" "$win/undarel.scr"
cp "$unsigned/undarel.scr" "$files/undarel.scr"
"$signing/sign.sh" "$files/undarel.scr"
crlf() { sed 's/$/\r/' "$@"; }
{ cat "$here/LICENSE"; printf '\n\n'; cat "$here/THIRD-PARTY-NOTICES"; } | crlf > "$files/licence.txt"
python3 "$here/scripts/changelog.py" notes "$version" > "$files/RELEASE-NOTES.txt"
touch -d "@$SOURCE_DATE_EPOCH" "$unsigned/undarel.scr" "$files"/*
nsis() {  # OUTFILE SCR [SIGN]
  quiet makensis -V2 -DVERSION="$version" -DSCR="$2" -DICON="$here/resources/icon_main.ico" \
    -DLICENSE="$files/licence.txt" -DNOTES="$files/RELEASE-NOTES.txt" -DOUTFILE="$1" ${3:+-DSIGN="$3"} \
    "$here/packaging/windows/undarel.nsi"
}
nsis "$unsigned/undarel-$version-setup.exe" "$unsigned/undarel.scr"
nsis "$dist/undarel-$version-setup.exe" "$files/undarel.scr" "$signing/sign.sh"
zipped() {  # SCR ZIP
  local dir=$build/zip/undarel-$version
  rm -rf "$build/zip"
  mkdir -p "$dir"
  cp "$1" "$dir/undarel.scr"
  sed "s/@VERSION@/$version/g" "$here/packaging/windows/README.txt.in" | crlf > "$dir/README.txt"
  crlf "$here/LICENSE" > "$dir/LICENSE.txt"
  crlf "$here/THIRD-PARTY-NOTICES" > "$dir/THIRD-PARTY-NOTICES.txt"
  cp "$files/RELEASE-NOTES.txt" "$dir/RELEASE-NOTES.txt"
  touch -d "@$SOURCE_DATE_EPOCH" "$dir" "$dir"/*
  rm -f "$2"
  (cd "$build/zip" && find "undarel-$version" | LC_ALL=C sort | zip -q -X -D "$2" -@)
}
zipped "$unsigned/undarel.scr" "$unsigned/undarel-$version-windows.zip"
zipped "$files/undarel.scr" "$dist/undarel-$version-windows.zip"

echo "Debian package" >&2
UNDAREL_JOBS=$jobs quiet "$here/packaging/build-deb.sh" "$build/deb" "$dist"

echo "web page" >&2
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
web=${UNDAREL_PACKAGE_WEB:-$build/web}
if [ -z "${UNDAREL_PACKAGE_WEB:-}" ]; then quiet emcmake cmake -S "$here" -B "$web"; fi
quiet cmake --build "$web" -j"$jobs"
cp -r "$web/page" "$dist/web"
cp "$here/LICENSE" "$here/THIRD-PARTY-NOTICES" "$dist/web/"
find "$dist/web" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

(cd "$dist" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | LC_ALL=C sort | xargs sha256sum > SHA256SUMS)
echo "$dist:" >&2
(cd "$dist" && ls -l --time-style=+ . web | sed 1d) >&2
