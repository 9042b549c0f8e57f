#!/usr/bin/env bash
# Builds the Debian package from a staged tree with dpkg-deb: the program
# built for the package (tests off, hardened, stripped) and installed by CMake
# into the stage, the files of packaging/debian beside it, the dependencies
# computed from the binary by dpkg-shlibdeps.
#   packaging/build-deb.sh BUILD_DIR OUT_DIR     -> OUT_DIR/undarel_<version>_<arch>.deb
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=$1
out=$2
mkdir -p "$build" "$out"
build=$(cd "$build" && pwd)

# Debian's hardening flags (lintian checks them); -O3 of the Release build
# comes after -O2, and the float rules are the project's own.
# The source and build folders' paths are mapped to fixed names (dpkg-buildflags
# maps the folder it runs in, then the later map wins), so that the program is
# the same bytes wherever the tree and the build lie.
paths="-ffile-prefix-map=$build/native=build"
export CPPFLAGS="$(cd "$root" && dpkg-buildflags --get CPPFLAGS)"
export CFLAGS="$(cd "$root" && dpkg-buildflags --get CFLAGS) $paths $CPPFLAGS"
export CXXFLAGS="$(cd "$root" && dpkg-buildflags --get CXXFLAGS) $paths $CPPFLAGS"
export LDFLAGS="$(cd "$root" && dpkg-buildflags --get LDFLAGS) -Wl,-z,now"
# Given on the command line, as the cache keeps the flags of a tree's first run.
cmake -S "$root" -B "$build/native" -DUNDAREL_TESTS=OFF -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_C_FLAGS="$CFLAGS" -DCMAKE_CXX_FLAGS="$CXXFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" >/dev/null
cmake --build "$build/native" --target undarel -j"${UNDAREL_JOBS:-$(nproc)}" >/dev/null
version=$(sed -n 's/^#define UNDAREL_VERSION "\(.*\)"$/\1/p' "$build/native/version/undarel_version.h")
arch=$(dpkg --print-architecture)

stage=$build/stage
rm -rf "$stage"
DESTDIR=$stage cmake --install "$build/native" --strip >/dev/null
strip --remove-section=.comment --remove-section=.note "$stage/usr/bin/undarel"
# The hack is the program: one copy, the hack a link to it.
rm "$stage/usr/libexec/xscreensaver/undarel"
ln -s ../../bin/undarel "$stage/usr/libexec/xscreensaver/undarel"
install -D -m 644 "$here/debian/undarel.desktop" "$stage/usr/share/applications/undarel.desktop"
# MATE's screen saver runs the hacks of the menu of .desktop files there.
install -D -m 644 "$here/debian/screensaver.desktop" "$stage/usr/share/applications/screensavers/undarel.desktop"
mkdir -p "$stage/usr/share/metainfo"
python3 "$root/scripts/changelog.py" metainfo "$version" |
  sed -e '/@RELEASES@/{r /dev/stdin' -e 'd}' "$here/debian/undarel.metainfo.xml.in" \
  > "$stage/usr/share/metainfo/org.example.undarel.metainfo.xml"
python3 "$here/icons.py" "$root/resources/icon_main.ico" "$stage/usr/share/icons/hicolor" >/dev/null
doc=$stage/usr/share/doc/undarel
install -D -m 644 "$here/debian/copyright" "$doc/copyright"
python3 "$root/scripts/changelog.py" debian "$version" | gzip -9n > "$doc/changelog.gz"
mkdir -p "$stage/usr/share/man/man6"
sed "s/@VERSION@/$version/" "$here/debian/undarel.6.in" | gzip -9n > "$stage/usr/share/man/man6/undarel.6.gz"
find "$stage" -type d -exec chmod 755 {} +
# Every date in the package is the last commit's (SOURCE_DATE_EPOCH).
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct)}
export SOURCE_DATE_EPOCH=$epoch
find "$stage" -type f -exec chmod 644 {} +
chmod 755 "$stage/usr/bin/undarel"

# dpkg-shlibdeps reads the package's name from a debian/control of its own.
shlibs=$build/shlibs
rm -rf "$shlibs"
mkdir -p "$shlibs/debian"
printf 'Source: undarel\n\nPackage: undarel\nArchitecture: any\n' > "$shlibs/debian/control"
depends=$(cd "$shlibs" && dpkg-shlibdeps -O "$stage/usr/bin/undarel" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "build-deb.sh: dpkg-shlibdeps found no dependencies" >&2; exit 1; }

mkdir -p "$stage/DEBIAN"
size=$(du -sk --exclude=DEBIAN "$stage" | cut -f1)
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@SIZE@/$size/" -e "s/@DEPENDS@/$depends/" \
  "$here/debian/control.in" > "$stage/DEBIAN/control"
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum) > "$stage/DEBIAN/md5sums"
chmod 644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"
deb=$out/undarel_${version}_${arch}.deb
find "$stage" -exec touch -h -d "@$epoch" {} +
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
echo "$deb"
