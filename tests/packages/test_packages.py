"""The packages as people install them: the Debian package lintian-clean,
installed on this machine and removed again, with its files where they
belong, its desktop entry and manual page valid, its hack run by the real
XScreenSaver daemon and listed by the settings program; the Windows installer
under Wine, silent, with and without making Undarel the current screen saver,
then uninstalled to the last file and key; one version everywhere; and
run-toy.sh installing for the native toy only what that needs.

    python3 test_packages.py WORK_DIR     (WORK_DIR/dist made by scripts/package.sh)
"""
import glob
import os
import re
import shutil
import struct
import subprocess
import tempfile
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
import harness
from harness import wait_for
from harness import toy_reference as ref
from harness import toy_states
from harness.nobody import Nobody


def project_version():
    with open(os.path.join(ROOT, "CMakeLists.txt")) as f:
        return re.search(r"project\(undarel VERSION ([0-9.]+)", f.read()).group(1)


def dist(work):
    return os.path.join(work, "dist")


def artifact(work, pattern):
    found = glob.glob(os.path.join(dist(work), pattern))
    assert len(found) == 1, "dist/%s: %r" % (pattern, found)
    return found[0]


def shots(work):
    d = os.path.join(work, "screenshots")
    os.makedirs(d, exist_ok=True)
    return d


def pe_versions(data):
    """(file version, product version) of a PE file's fixed version record,
    and its string table's FileVersion and ProductVersion."""
    at = data.find(struct.pack("<I", 0xFEEF04BD))
    assert at > 0, "no version resource"
    _, _, fms, fls, pms, pls = struct.unpack_from("<6I", data, at)
    quad = lambda ms, ls: "%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)

    def string(name):
        key = (name + "\0").encode("utf-16-le")
        i = data.find(key, at)
        if i < 0:
            return None
        i += len(key)
        i += (-i) % 4  # values start on a 32-bit boundary
        end = i
        while data[end:end + 2] != b"\0\0":
            end += 2
        return data[i:end].decode("utf-16-le")
    return quad(fms, fls), quad(pms, pls), string("FileVersion"), string("ProductVersion")


def test_one_version_everywhere(work):
    v = project_version()
    deb = artifact(work, "undarel_*.deb")
    assert os.path.basename(deb).startswith("undarel_%s_" % v), deb
    control = subprocess.run(["dpkg-deb", "-f", deb, "Version"], capture_output=True, text=True, check=True)
    assert control.stdout.strip() == v, control.stdout
    tree = tempfile.mkdtemp(prefix="undarel-deb-")
    try:
        subprocess.run(["dpkg-deb", "-x", deb, tree], check=True)
        out = subprocess.run([os.path.join(tree, "usr/bin/undarel"), "--version"], capture_output=True,
                             text=True, timeout=10)
        assert out.returncode == 0 and out.stdout == "undarel %s\n" % v, out
    finally:
        shutil.rmtree(tree)
    with zipfile.ZipFile(artifact(work, "undarel-%s-windows.zip" % v)) as z:
        scr = z.read("undarel-%s/undarel.scr" % v)
        assert ("undarel-%s/README.txt" % v) in z.namelist()
    assert pe_versions(scr) == (v + ".0", v + ".0", v + ".0", v + ".0"), pe_versions(scr)
    with open(artifact(work, "undarel-%s-setup.exe" % v), "rb") as f:
        setup = pe_versions(f.read())
    assert setup[1] == v + ".0" and setup[3] == v, setup


def test_sums_cover_every_artifact(work):
    with open(os.path.join(dist(work), "SHA256SUMS")) as f:
        listed = dict(line.split()[::-1] for line in f)
    made = set()
    for folder, _, files in os.walk(dist(work)):
        for name in files:
            made.add(os.path.relpath(os.path.join(folder, name), dist(work)))
    made.discard("SHA256SUMS")
    assert set(listed) == made, (sorted(listed), sorted(made))
    assert "web/index.html" in made
    check = subprocess.run(["sha256sum", "-c", "--quiet", "SHA256SUMS"], cwd=dist(work), capture_output=True)
    assert check.returncode == 0, check.stdout


DEB_FILES = [
    "/usr/bin/undarel",
    "/usr/libexec/xscreensaver/undarel",
    "/usr/share/xscreensaver/config/undarel.xml",
    "/usr/share/applications/undarel.desktop",
    "/usr/share/icons/hicolor/16x16/apps/undarel.png",
    "/usr/share/icons/hicolor/32x32/apps/undarel.png",
    "/usr/share/icons/hicolor/48x48/apps/undarel.png",
    "/usr/share/icons/hicolor/256x256/apps/undarel.png",
    "/usr/share/man/man6/undarel.6.gz",
    "/usr/share/doc/undarel/copyright",
    "/usr/share/doc/undarel/changelog.gz",
]


def test_deb_is_lintian_clean(work):
    r = subprocess.run(["lintian", "--fail-on", "error,warning", artifact(work, "undarel_*.deb")],
                       capture_output=True, text=True, timeout=300)
    tags = [line for line in r.stdout.splitlines() if line[:2] in ("E:", "W:")]
    assert r.returncode == 0 and not tags, r.stdout + r.stderr


def installed():
    r = subprocess.run(["dpkg-query", "-W", "-f", "${Status}", "undarel"], capture_output=True, text=True)
    return "install ok installed" in r.stdout


SETTINGS = ("timeout: 0:30:00\nlock: False\nfade: False\nunfade: False\nsplash: False\n"
            "dpmsEnabled: False\nmode: one\nselected: 0\n"
            "programs:                                                   \\\n"
            "                undarel --root                            \\n\\\n"
            "                qix -root                                 \\n\n")


def top_band(height):
    return ref.row_colors(0, max(height // 32 - 1, 0))[0]


def test_deb_installs_runs_and_goes(work):
    deb = artifact(work, "undarel_*.deb")
    assert not installed(), "undarel is installed on this machine already; the test installs and removes it"
    try:
        r = subprocess.run(["dpkg", "-i", deb], capture_output=True, text=True, timeout=120)
        assert r.returncode == 0, r.stdout + r.stderr
        listed = subprocess.run(["dpkg", "-L", "undarel"], capture_output=True, text=True).stdout.split()
        missing = [f for f in DEB_FILES if f not in listed or not os.path.exists(f)]
        assert not missing, "not installed: %r" % missing
        assert os.path.realpath("/usr/libexec/xscreensaver/undarel") == "/usr/bin/undarel"
        r = subprocess.run(["desktop-file-validate", "/usr/share/applications/undarel.desktop"],
                           capture_output=True, text=True)
        assert r.returncode == 0 and not r.stdout.strip(), r.stdout + r.stderr
        r = subprocess.run(["man", "--warnings", "-l", "/usr/share/man/man6/undarel.6.gz"], capture_output=True,
                           text=True, env=dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING="0"), timeout=30)
        assert r.returncode == 0 and not r.stderr.strip(), r.stderr
        text = re.sub(".\x08", "", r.stdout)  # no overstruck bold
        assert "undarel - interactive wave toy" in text and "-window-id" in text.replace("\u2010", "-"), text
        with open("/usr/share/xscreensaver/config/undarel.xml") as f:
            assert re.search(r"Written by [^;]+; \d{4}\.", f.read())

        # The hack as the daemon runs it, from a ~/.xscreensaver that lists it by name.
        x = Nobody(SETTINGS)
        try:
            x.spawn(["xscreensaver", "-no-splash"])
            wait_for(lambda: x.run(["xscreensaver-command", "-version"]).returncode == 0, 15, "the daemon")
            assert x.run(["xscreensaver-command", "-activate"]).returncode == 0
            top = top_band(768)
            img = wait_for(lambda: (lambda im: im if im.pixel(5, 5) == top and im.pixel(1018, 5) == top
                                    else None)(x.screenshot()), 20, "the installed hack under the daemon")
            img.save_png(os.path.join(shots(work), "deb-xscreensaver.png"))
            assert x.run(["xscreensaver-command", "-deactivate"]).returncode == 0
            # The settings program: its list names the hack, the pane below
            # holds its description, and its preview runs it (--root beside
            # -window-id) in the settings' window.
            err = os.path.join(x.work, "settings.err")
            with open(err, "wb") as e:
                x.spawn(["xscreensaver-settings"], stderr=e)

            def preview():
                im = x.screenshot()
                hits = sum(1 for yy in range(0, 768, 4) for xx in range(0, 1024, 4) if im.pixel(xx, yy) == top)
                return im if hits > 200 else None
            img = wait_for(preview, 30, "the toy in the settings' preview")
            time.sleep(1)
            x.screenshot().save_png(os.path.join(shots(work), "deb-xscreensaver-settings.png"))
            with open(err, errors="replace") as f:
                text = f.read()
            assert "undarel" not in text.lower(), text
        finally:
            x.close()
    finally:
        r = subprocess.run(["dpkg", "-r", "undarel"], capture_output=True, text=True, timeout=120)
    assert r.returncode == 0, r.stdout + r.stderr
    left = [f for f in DEB_FILES if os.path.lexists(f)]
    assert not left, "left after dpkg -r: %r" % left


class Prefix(harness.Session):
    """A Wine session whose prefix lives in the work directory."""

    def registry(self):
        self.run(["wineserver", "-w"])
        keys = {}
        for name in ("system.reg", "user.reg"):
            key = None
            with open(os.path.join(self.prefix, name), encoding="utf-8", errors="replace") as f:
                for line in f:
                    if line.startswith("["):
                        key = name + ":" + line[1:line.index("]")].lower()
                        keys.setdefault(key, {})
                    elif key and line.startswith('"') and "=" in line:
                        n, v = line.rstrip("\n").split("=", 1)
                        keys[key][n.strip('"').lower()] = v
        return keys

    def files(self):
        out = set()
        top = os.path.join(self.prefix, "drive_c")
        for folder, _, names in os.walk(top):
            rel = os.path.relpath(folder, top).lower()
            if rel.startswith(("windows/temp", "users/")) or "/temp" in rel:
                continue
            out.update(os.path.join(rel, n.lower()) for n in names)
        return out

    def run_wine(self, *args):
        r = self.run_windows(args)
        self.run(["wineserver", "-w"])
        return r.returncode


UNINSTALL = "software\\\\microsoft\\\\windows\\\\currentversion\\\\uninstall\\\\undarel"
DESKTOP = "user.reg:control panel\\\\desktop"


def test_installer_under_wine(work):
    v = project_version()
    setup = artifact(work, "undarel-%s-setup.exe" % v)
    with Prefix(work) as s:
        s.run_wine("wineboot", "-u")
        # An earlier run that failed half-way left its install behind.
        if os.path.exists(os.path.join(s.prefix, "drive_c/Program Files/Undarel/uninstall.exe")):
            s.run_wine("C:\\Program Files\\Undarel\\uninstall.exe", "/S")
            time.sleep(1)
        s.run_wine("reg", "delete", "HKCU\\Control Panel\\Desktop", "/v", "SCRNSAVE.EXE", "/f")
        files_before, keys_before = s.files(), s.registry()
        system = "windows/syswow64" if os.path.isdir(os.path.join(s.prefix, "drive_c/windows/syswow64")) \
            else "windows/system32"
        windows_system = "C:\\\\windows\\\\" + system.split("/")[1]

        assert s.run_wine(setup, "/S") == 0
        keys = s.registry()
        entry = [k for k in keys if k.endswith(UNINSTALL)]
        assert entry, "no Add/Remove Programs entry"
        e = keys[entry[0]]
        assert e.get("displayname") == '"Undarel"' and e.get("displayversion") == '"%s"' % v, e
        assert e.get("displayicon", "").lower() == ('"%s\\\\undarel.scr,0"' % windows_system).lower(), e
        assert "uninstall.exe" in e.get("uninstallstring", ""), e
        assert os.path.isfile(os.path.join(s.prefix, "drive_c", system, "undarel.scr"))
        assert "scrnsave.exe" not in keys.get(DESKTOP, {}), "a silent install without /CURRENT set the screen saver"

        assert s.run_wine(setup, "/S", "/CURRENT") == 0
        saver = s.registry().get(DESKTOP, {}).get("scrnsave.exe", "")
        assert saver.lower() == ('"%s\\\\undarel.scr"' % windows_system).lower(), saver

        # The installed screen saver, as Windows starts it.
        p = s.start("C:\\windows\\%s\\undarel.scr" % system.split("/")[1], ["/s"])
        img = toy_states.settle(s, lambda im: toy_states.looks_like_scheme(im, 0, True), "the flat field",
                                timeout=30)
        img.save_png(os.path.join(shots(work), "installed-scr.png"))
        bad = ref.frame_mismatches(img, ref.flat_frame(s.width, s.height))
        assert not bad, "the installed .scr's field differs: %r" % bad[:3]
        s.key("Escape")
        assert p.wait(15) == 0

        uninstaller = "C:\\Program Files\\Undarel\\uninstall.exe"
        assert s.run_wine(uninstaller, "/S") == 0
        time.sleep(1)
        files_after, keys_after = s.files(), s.registry()
        new_files = sorted(files_after - files_before)
        assert not new_files, "left after the uninstall: %r" % new_files
        new_keys = sorted(k for k in keys_after if k not in keys_before)
        assert not new_keys, "keys left after the uninstall: %r" % new_keys
        assert "scrnsave.exe" not in keys_after.get(DESKTOP, {}), "SCRNSAVE.EXE left after the uninstall"

        # A screen saver chosen after the install is the user's: it stays.
        assert s.run_wine(setup, "/S", "/CURRENT") == 0
        other = "C:\\windows\\system32\\other.scr"
        s.run_wine("reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "SCRNSAVE.EXE", "/d", other, "/f")
        assert s.run_wine(uninstaller, "/S") == 0
        time.sleep(1)
        saver = s.registry().get(DESKTOP, {}).get("scrnsave.exe", "")
        assert saver.lower() == ('"%s"' % other.replace("\\", "\\\\")).lower(), saver
        assert not os.path.exists(os.path.join(s.prefix, "drive_c", system, "undarel.scr"))


STUB = """#!/bin/sh
echo "$(basename "$0") $*" >> "{log}"
case "$(basename "$0")" in
  dpkg-query) exit 1 ;;   # nothing is installed
  dpkg) exit 0 ;;
esac
exit 0
"""


def test_run_toy_installs_only_what_the_toy_needs(work):
    """run-toy.sh on a machine with nothing installed, its package tools and
    cmake stood in for (their calls logged), without a display, so that it
    stops after the build: the native path asks for the toy's packages and
    never for Wine, mingw-w64, emscripten, chromium or npm."""
    stubs = tempfile.mkdtemp(prefix="undarel-stubs-")
    try:
        log = os.path.join(stubs, "calls.log")
        for tool in ("dpkg-query", "dpkg", "apt-get", "npm", "cmake", "sudo"):
            with open(os.path.join(stubs, tool), "w") as f:
                f.write(STUB.format(log=log))
            os.chmod(os.path.join(stubs, tool), 0o755)
        env = dict(os.environ, PATH=stubs + ":" + os.environ["PATH"], UNDAREL_BUILD=os.path.join(stubs, "build"))
        env.pop("DISPLAY", None)
        results = {}
        for args in ([], ["--windows"]):
            open(log, "w").close()
            r = subprocess.run([os.path.join(ROOT, "run-toy.sh")] + args, env=env, capture_output=True, text=True,
                               timeout=60)
            assert "no X display" in r.stderr, r.stderr
            with open(log) as f:
                calls = f.read().splitlines()
            installs = [c for c in calls if c.startswith("apt-get") and " install " in c]
            assert len(installs) == 1, calls
            results[" ".join(args) or "native"] = (set(installs[0].split()), calls)
        native, calls = results["native"]
        for wanted in ("cmake", "g++", "libsdl2-dev", "libstb-dev", "libx11-dev"):
            assert wanted in native, "native: %s not installed" % wanted
        for unwanted in ("wine", "wine32:i386", "g++-mingw-w64-i686-posix", "emscripten", "chromium", "npm",
                         "googletest", "nsis", "xvfb"):
            assert unwanted not in native, "native: installs %s" % unwanted
        assert not [c for c in calls if c.startswith("npm")], calls
        assert not [c for c in calls if c.startswith("dpkg --add-architecture")], calls
        windows, calls = results["--windows"]
        for wanted in ("wine", "wine32:i386", "g++-mingw-w64-i686-posix"):
            assert wanted in windows, "--windows: %s not installed" % wanted
        for unwanted in ("emscripten", "chromium", "npm", "libsdl2-dev"):
            assert unwanted not in windows, "--windows: installs %s" % unwanted
        assert not [c for c in calls if c.startswith("npm")], calls
    finally:
        shutil.rmtree(stubs)


if __name__ == "__main__":
    harness.main([test_one_version_everywhere, test_sums_cover_every_artifact, test_run_toy_installs_only_what_the_toy_needs,
                  test_deb_is_lintian_clean, test_deb_installs_runs_and_goes, test_installer_under_wine])
