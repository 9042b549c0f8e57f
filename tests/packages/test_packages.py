"""The packages as people install them: the licence and the notices in every
download; the Debian package lintian-clean at every level, its changelog and
metainfo made from CHANGELOG.md, installed into a throwaway root (this
machine itself under CI=true or UNDAREL_HOST_INSTALL=1) and removed again,
with its files where they belong, its hack run by the real XScreenSaver
daemon, listed by the settings program and run by MATE's screen saver; the
Windows files signed and stripped; the installer under Wine, silent, with and
without making Undarel the current screen saver, failing cleanly into an
unwritable system folder, upgrading in place, refusing to go over a newer
copy, each of its pages on the screen, then uninstalled to the last file and
key; one version everywhere; a second run of package.sh giving the same
bytes; and run-toy.sh installing for the native toy only what that needs.
Nothing the tests start is left running.

    python3 test_packages.py WORK_DIR     (WORK_DIR/dist made by scripts/package.sh)

The signed files are checked against build/package/signing/cert.pem of the
run that made them (UNDAREL_BUILD names another build folder).
"""
import glob
import os
import re
import shutil
import struct
import subprocess
import sys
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


def package_build():
    """build/package of the run that made dist/: the unsigned artifacts, the
    installer's inputs and the certificate that signed."""
    return os.path.join(os.environ.get("UNDAREL_BUILD", os.path.join(ROOT, "build")), "package")


def deb_tree(work):
    tree = tempfile.mkdtemp(prefix="undarel-deb-")
    subprocess.run(["dpkg-deb", "-x", artifact(work, "undarel_*.deb"), tree], check=True)
    return tree


def test_deb_is_lintian_clean(work):
    # Every level: errors, warnings, information, pedantic and experimental tags.
    r = subprocess.run(["lintian", "-I", "-E", "--pedantic", "--tag-display-limit", "0",
                        artifact(work, "undarel_*.deb")], capture_output=True, text=True, timeout=300)
    tags = [line for line in r.stdout.splitlines() if line[1:3] == ": "]
    assert r.returncode == 0 and not tags, r.stdout + r.stderr


def read_licence_text():
    with open(os.path.join(ROOT, "LICENSE")) as f:
        return f.read()


def paragraphs_of(text):
    """The paragraphs of a machine-readable copyright file as dicts (field
    names lower case; continuation lines joined with newlines)."""
    out = []
    for block in re.split(r"\n\s*\n", text.strip()):
        fields, name = {}, None
        for line in block.split("\n"):
            if line[:1] in (" ", "\t"):
                fields[name] += "\n" + line[1:]
            else:
                name, value = line.split(":", 1)
                name = name.lower()
                fields[name] = value.strip()
        out.append(fields)
    return out


def words(text):
    return " ".join(text.replace("\n.\n", "\n").split())


def test_licence_and_notices_in_every_download(work):
    v = project_version()
    licence = read_licence_text()
    with open(os.path.join(ROOT, "THIRD-PARTY-NOTICES")) as f:
        notices = f.read()
    assert "Copyright (c) 2026 The Undarel developers" in licence and licence.startswith("MIT License")
    # What the downloads carry of others, each with the notice its licence asks for.
    for part in ("stb_image", "mingw-w64 runtime", "gdtoa", "winpthreads", "Lucent Technologies",
                 "Lockless Inc.", "GCC Runtime Library Exception", "Emscripten"):
        assert part in notices, part
    with zipfile.ZipFile(artifact(work, "undarel-%s-windows.zip" % v)) as z:
        names = sorted(z.namelist())
        assert names == ["undarel-%s/%s" % (v, n) for n in
                         ("LICENSE.txt", "README.txt", "RELEASE-NOTES.txt", "THIRD-PARTY-NOTICES.txt", "undarel.scr")], names
        assert z.read("undarel-%s/LICENSE.txt" % v) == licence.replace("\n", "\r\n").encode()
        assert z.read("undarel-%s/THIRD-PARTY-NOTICES.txt" % v) == notices.replace("\n", "\r\n").encode()
        notes = z.read("undarel-%s/RELEASE-NOTES.txt" % v).decode()
        assert "%s (" % v in notes and "\r\n" in notes, notes
    for name in ("LICENSE", "THIRD-PARTY-NOTICES"):
        with open(os.path.join(dist(work), "web", name)) as f:
            assert f.read() == {"LICENSE": licence, "THIRD-PARTY-NOTICES": notices}[name]
    # The installer's licence page is a screenshot of test_installer_pages.
    with open(os.path.join(package_build(), "win-files", "licence.txt"), "rb") as f:
        assert f.read() == (licence + "\n\n" + notices).replace("\n", "\r\n").encode()

    # The .deb: the machine-readable form, Expat for the project, each
    # component compiled into the program with its licence.
    tree = deb_tree(work)
    try:
        with open(os.path.join(tree, "usr/share/doc/undarel/copyright")) as f:
            ps = paragraphs_of(f.read())
    finally:
        shutil.rmtree(tree)
    assert ps[0]["format"] == "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/", ps[0]
    files = {p["files"]: p for p in ps if "files" in p}
    licences = {p["license"].split("\n")[0]: p["license"] for p in ps if "files" not in p and "license" in p}
    assert files["*"]["copyright"] == "2026 The Undarel developers" and files["*"]["license"] == "Expat", files["*"]
    assert "Sean Barrett" in files["stb_image.h"]["copyright"], files
    assert files["stb_image.h"]["license"] == "public-domain or Expat", files
    for p in files.values():
        for name in re.split(r" or | and ", p["license"].split("\n")[0].strip("()")):
            assert name in licences, "no text for licence %s" % name
    mit = licence.split("\n\n", 2)[2]
    assert words(mit) == words(licences["Expat"].split("\n", 1)[1]), "the Expat text is not LICENSE's"


def test_documents_from_one_history(work):
    """The Debian changelog and the metainfo's releases are CHANGELOG.md's:
    one entry per release with its own date, the metainfo valid."""
    with open(os.path.join(ROOT, "CHANGELOG.md")) as f:
        history = re.findall(r"^## (\S+) - (\d{4}-\d{2}-\d{2})$", f.read(), re.M)
    assert history and history[0][0] == project_version(), history
    tree = deb_tree(work)
    try:
        import gzip
        with gzip.open(os.path.join(tree, "usr/share/doc/undarel/changelog.gz"), "rt") as f:
            changelog = f.read()
        entries = re.findall(r"^undarel \((\S+)\) unstable; urgency=medium$", changelog, re.M)
        dates = re.findall(r"^ -- .+  (\w{3}, \d\d \w{3} \d{4}) \d\d:\d\d:\d\d \+0000$", changelog, re.M)
        assert entries == [v for v, _ in history], (entries, history)
        assert dates == [time.strftime("%a, %d %b %Y", time.strptime(d, "%Y-%m-%d")) for _, d in history], dates
        r = subprocess.run(["dpkg-parsechangelog", "-l", "-", "--all"], input=changelog, capture_output=True,
                           text=True)
        assert r.returncode == 0 and not r.stderr.strip(), r.stderr

        metainfo = os.path.join(tree, "usr/share/metainfo/org.example.undarel.metainfo.xml")
        r = subprocess.run(["appstreamcli", "validate", "--no-net", "--pedantic", "--explain", metainfo],
                           capture_output=True, text=True, timeout=60)
        assert r.returncode == 0 and re.search(r"Validation was successful\.?\s*$", r.stdout), r.stdout + r.stderr
        import xml.etree.ElementTree as ET
        releases = [(e.get("version"), e.get("date")) for e in ET.parse(metainfo).getroot().iter("release")]
        assert releases == history, releases
        launch = ET.parse(metainfo).getroot().find("launchable").text
        assert os.path.exists(os.path.join(tree, "usr/share/applications", launch)), launch
        for entry in ("usr/share/applications/undarel.desktop", "usr/share/applications/screensavers/undarel.desktop"):
            r = subprocess.run(["desktop-file-validate", os.path.join(tree, entry)], capture_output=True, text=True)
            assert r.returncode == 0 and "error" not in r.stdout and "warning" not in r.stdout, r.stdout
        with open(os.path.join(tree, "usr/share/applications/screensavers/undarel.desktop")) as f:
            saver = dict(line.split("=", 1) for line in f.read().splitlines() if "=" in line)
        assert saver["TryExec"] == "/usr/libexec/xscreensaver/undarel", saver
        assert saver["Exec"].split()[0] == saver["TryExec"] and "Screensaver;" in saver["Categories"], saver
    finally:
        shutil.rmtree(tree)


def pe_sections(data):
    """The section names of a PE file; long ones ("/N") from its COFF string table."""
    at = struct.unpack_from("<I", data, 0x3C)[0]
    count, = struct.unpack_from("<H", data, at + 6)
    symbols, nsymbols = struct.unpack_from("<II", data, at + 12)
    optional, = struct.unpack_from("<H", data, at + 20)
    table = at + 24 + optional
    strings = symbols + 18 * nsymbols
    names = []
    for i in range(count):
        name = data[table + 40 * i:table + 40 * i + 8].rstrip(b"\0").decode()
        if name.startswith("/"):
            start = strings + int(name[1:])
            name = data[start:data.index(b"\0", start)].decode()
        names.append(name)
    return names


def signature_check(path):
    """osslsigncode verify of a Windows file, against the certificate that
    signed it (a throwaway test certificate unless one was given)."""
    cert = os.path.join(package_build(), "signing", "cert.pem")
    r = subprocess.run(["osslsigncode", "verify", "-CAfile", cert, "-in", path], capture_output=True, text=True,
                       timeout=60)
    return r.returncode == 0 and "Succeeded" in r.stdout, r.stdout + r.stderr


def test_windows_files_signed_and_stripped(work):
    v = project_version()
    scratch = tempfile.mkdtemp(prefix="undarel-win-")
    try:
        with zipfile.ZipFile(artifact(work, "undarel-%s-windows.zip" % v)) as z:
            scr = z.read("undarel-%s/undarel.scr" % v)
        with open(os.path.join(scratch, "undarel.scr"), "wb") as f:
            f.write(scr)
        for path in (os.path.join(scratch, "undarel.scr"), artifact(work, "undarel-%s-setup.exe" % v)):
            ok, out = signature_check(path)
            assert ok, "%s: %s" % (path, out)
        # No debug data in the download (the test build keeps its symbols).
        assert not [s for s in pe_sections(scr) if s.startswith(".debug")], pe_sections(scr)
        # The signed file is the unsigned one of build/package/unsigned with a
        # signature: without it, the same bytes but for the PE checksum and the
        # padding to 8 bytes that signing adds.
        r = subprocess.run(["osslsigncode", "remove-signature", "-in", os.path.join(scratch, "undarel.scr"),
                            "-out", os.path.join(scratch, "bare.scr")], capture_output=True, text=True)
        assert r.returncode == 0, r.stdout + r.stderr

        def unchecked(path):
            with open(path, "rb") as f:
                data = bytearray(f.read())
            at = struct.unpack_from("<I", data, 0x3C)[0] + 24 + 64  # the optional header's CheckSum
            data[at:at + 4] = bytes(4)
            return bytes(data)
        bare = unchecked(os.path.join(scratch, "bare.scr"))
        unsigned = unchecked(os.path.join(package_build(), "unsigned", "undarel.scr"))
        padding = bare[len(unsigned):]
        assert bare[:len(unsigned)] == unsigned and len(padding) < 8 and not padding.strip(b"\0"), \
            "the signed .scr is not the unsigned one signed"
    finally:
        shutil.rmtree(scratch)


MARK = "UNDAREL_PACKAGES_RUN"


def marked_processes(names):
    """Processes of these names that this run started (they carry its mark in
    their environment, whoever their parent is now)."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/comm" % pid) as f:
                comm = f.read().strip()
            if comm not in names:
                continue
            with open("/proc/%s/environ" % pid, "rb") as f:
                env = f.read().split(b"\0")
        except OSError:
            continue
        if ("%s=%s" % (MARK, os.environ[MARK])).encode() in env:
            found.append((int(pid), comm))
    return found


class Root:
    """Where the .deb is installed: by default a throwaway root, this
    machine's /usr, /var and /etc under overlays in a mount namespace of its
    own (the real dpkg -i and dpkg -r, every path where it belongs, nothing
    of it on the machine); the machine itself under CI=true or
    UNDAREL_HOST_INSTALL=1. Commands run in it through run() and prefix()."""

    def __init__(self):
        self.host = os.environ.get("CI") == "true" or os.environ.get("UNDAREL_HOST_INSTALL") == "1"
        self.holder = None
        self.layers = None
        if self.host:
            return
        self.layers = tempfile.mkdtemp(prefix="undarel-root-")
        script = ""
        for d in ("usr", "var", "etc"):
            up, wk = os.path.join(self.layers, "up", d), os.path.join(self.layers, "work", d)
            os.makedirs(up)
            os.makedirs(wk)
            script += "mount -t overlay overlay -o lowerdir=/%s,upperdir=%s,workdir=%s /%s && " % (d, up, wk, d)
        self.holder = subprocess.Popen(["unshare", "--mount", "--propagation", "private", "sh", "-c",
                                        script + "echo ready && exec sleep 3600"],
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        line = self.holder.stdout.readline()
        if line.strip() != "ready":
            err = self.holder.stderr.read()
            self.close()
            raise RuntimeError("no throwaway root: " + err)

    def prefix(self):
        return [] if self.host else ["nsenter", "-t", str(self.holder.pid), "-m", "--"]

    def run(self, cmd, **kw):
        return subprocess.run(self.prefix() + cmd, capture_output=True, text=True, **kw)

    def exists(self, path):
        return self.run(["sh", "-c", 'test -e "$0" || test -L "$0"', path]).returncode == 0

    def close(self):
        if self.holder:
            self.holder.kill()
            self.holder.wait(10)
            self.holder = None
        if self.layers:
            shutil.rmtree(self.layers, ignore_errors=True)
            self.layers = None


SETTINGS = ("timeout: 0:30:00\nlock: False\nfade: False\nunfade: False\nsplash: False\n"
            "dpmsEnabled: False\nmode: one\nselected: 0\n"
            "programs:                                                   \\\n"
            "                undarel --root                            \\n\\\n"
            "                qix -root                                 \\n\n")


def top_band(height):
    return ref.row_colors(0, max(height // 32 - 1, 0))[0]


def shows_toy(im, top):
    return im.pixel(5, 5) == top and im.pixel(1018, 5) == top


def xscreensaver_runs_it(root, work):
    """The hack as the daemon runs it, from a ~/.xscreensaver that lists it by
    name; the settings program lists it, shows its description and runs it
    (--root beside -window-id) in its preview."""
    x = Nobody(SETTINGS, prefix=root.prefix())
    try:
        x.spawn(["xscreensaver", "-no-splash"])
        wait_for(lambda: x.run(["xscreensaver-command", "-version"]).returncode == 0, 15, "the daemon")
        assert x.run(["xscreensaver-command", "-activate"]).returncode == 0
        top = top_band(768)
        img = wait_for(lambda: (lambda im: im if shows_toy(im, top) else None)(x.screenshot()), 20,
                       "the installed hack under the daemon")
        img.save_png(os.path.join(shots(work), "deb-xscreensaver.png"))
        assert x.run(["xscreensaver-command", "-deactivate"]).returncode == 0
        err = os.path.join(x.work, "settings.err")
        with open(err, "wb") as e:
            x.spawn(["xscreensaver-settings"], stderr=e)

        def preview():
            im = x.screenshot()
            hits = sum(1 for yy in range(0, 768, 4) for xx in range(0, 1024, 4) if im.pixel(xx, yy) == top)
            return im if hits > 200 else None
        wait_for(preview, 30, "the toy in the settings' preview")
        time.sleep(1)
        x.screenshot().save_png(os.path.join(shots(work), "deb-xscreensaver-settings.png"))
        with open(err, errors="replace") as f:
            text = f.read()
        assert "undarel" not in text.lower(), text
        x.run(["xscreensaver-command", "-exit"])
    finally:
        x.close()


def hack_processes(root):
    r = root.run(["pgrep", "-u", "nobody", "-f", "^/usr/libexec/xscreensaver/undarel"])
    return r.stdout.split()


def mate_screensaver_runs_it(root, work):
    """MATE's screen saver with the theme chosen as its settings do: on
    activation it runs the hack from the desktop entry in a window of its
    own, the toy moves there, and it ends on deactivation. The session bus is
    the test's own (dbus-run-session), ended with everything else."""
    x = Nobody(prefix=root.prefix())
    try:
        address = os.path.join(x.work, "bus")
        x.spawn(["dbus-run-session", "--", "sh", "-c", 'echo "$DBUS_SESSION_BUS_ADDRESS" > %s; exec sleep 600'
                 % address])
        wait_for(lambda: os.path.exists(address) and open(address).read().strip(), 15, "the session bus")
        x.extra = ["DBUS_SESSION_BUS_ADDRESS=" + open(address).read().strip()]
        for key, value in (("themes", "['screensavers-undarel']"), ("mode", "single"),
                           ("lock-enabled", "false"), ("idle-activation-enabled", "false")):
            r = x.run(["gsettings", "set", "org.mate.screensaver", key, value])
            assert r.returncode == 0, r.stderr
        err = os.path.join(x.work, "mate.err")
        with open(err, "wb") as e:
            x.spawn(["mate-screensaver", "--no-daemon"], stderr=e)
        wait_for(lambda: x.run(["mate-screensaver-command", "-q"]).returncode == 0, 20, "mate-screensaver")
        assert x.run(["mate-screensaver-command", "-a"]).returncode == 0
        top = top_band(768)
        first = wait_for(lambda: (lambda im: im if shows_toy(im, top) else None)(x.screenshot()), 20,
                         "the toy under mate-screensaver")
        assert hack_processes(root), "no hack process"
        time.sleep(1)
        later = x.screenshot()
        later.save_png(os.path.join(shots(work), "deb-mate-screensaver.png"))
        assert shows_toy(later, top) and later.rgb != first.rgb, "the toy does not move under mate-screensaver"
        assert x.run(["mate-screensaver-command", "-d"]).returncode == 0
        wait_for(lambda: not hack_processes(root), 10, "the hack to end on deactivation")
        assert not shows_toy(x.screenshot(), top)
    finally:
        x.close()


DEB_FILES = [
    "/usr/bin/undarel",
    "/usr/libexec/xscreensaver/undarel",
    "/usr/share/xscreensaver/config/undarel.xml",
    "/usr/share/applications/undarel.desktop",
    "/usr/share/applications/screensavers/undarel.desktop",
    "/usr/share/metainfo/org.example.undarel.metainfo.xml",
    "/usr/share/icons/hicolor/16x16/apps/undarel.png",
    "/usr/share/icons/hicolor/32x32/apps/undarel.png",
    "/usr/share/icons/hicolor/48x48/apps/undarel.png",
    "/usr/share/icons/hicolor/256x256/apps/undarel.png",
    "/usr/share/man/man6/undarel.6.gz",
    "/usr/share/doc/undarel/copyright",
    "/usr/share/doc/undarel/changelog.gz",
]


def test_deb_installs_runs_and_goes(work):
    deb = artifact(work, "undarel_*.deb")
    root = Root()
    try:
        status = root.run(["dpkg-query", "-W", "-f", "${Status}", "undarel"]).stdout
        assert "install ok installed" not in status, \
            "undarel is installed on this machine already; the test installs and removes it"
        try:
            r = root.run(["dpkg", "-i", deb], timeout=180)
            assert r.returncode == 0, r.stdout + r.stderr
            listed = root.run(["dpkg", "-L", "undarel"]).stdout.split()
            missing = [f for f in DEB_FILES if f not in listed or not root.exists(f)]
            assert not missing, "not installed: %r" % missing
            assert root.run(["realpath", "/usr/libexec/xscreensaver/undarel"]).stdout.strip() == "/usr/bin/undarel"
            r = root.run(["man", "--warnings", "-l", "/usr/share/man/man6/undarel.6.gz"], timeout=30,
                         env=dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING="0"))
            assert r.returncode == 0 and not r.stderr.strip(), r.stderr
            text = re.sub(".\x08", "", r.stdout)  # no overstruck bold
            assert "undarel - interactive wave toy" in text and "-window-id" in text.replace("\u2010", "-"), text
            r = root.run(["cat", "/usr/share/xscreensaver/config/undarel.xml"])
            assert re.search(r"Written by [^;]+; \d{4}\.", r.stdout), r.stdout
            xscreensaver_runs_it(root, work)
            mate_screensaver_runs_it(root, work)
        finally:
            r = root.run(["dpkg", "-r", "undarel"], timeout=120)
        assert r.returncode == 0, r.stdout + r.stderr
        left = [f for f in DEB_FILES if root.exists(f)]
        assert not left, "left after dpkg -r: %r" % left
    finally:
        root.close()
    # Nothing of the install on this machine when it went into a throwaway root.
    if not root.host:
        assert not [f for f in DEB_FILES if os.path.lexists(f)], "the throwaway install reached the machine"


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
UNINSTALLER = "C:\\Program Files\\Undarel\\uninstall.exe"


def wine_system(s):
    """The 32-bit system folder of the prefix (as a path under drive_c, and
    as Windows names it)."""
    system = "windows/syswow64" if os.path.isdir(os.path.join(s.prefix, "drive_c/windows/syswow64")) \
        else "windows/system32"
    return system, "C:\\\\windows\\\\" + system.split("/")[1]


def fresh(s):
    s.run_wine("wineboot", "-u")
    # An earlier run that failed half-way left its install behind.
    if os.path.exists(os.path.join(s.prefix, "drive_c/Program Files/Undarel/uninstall.exe")):
        s.run_wine(UNINSTALLER, "/S")
        time.sleep(1)
    s.run_wine("reg", "delete", "HKCU\\Control Panel\\Desktop", "/v", "SCRNSAVE.EXE", "/f")


def installers_keys(keys):
    """The keys an install touches: Add/Remove Programs and the desktop's
    (Wine rewrites keys of its own, such as the display adapter's, at every
    start)."""
    return {k: v for k, v in keys.items() if "\\\\uninstall" in k or k == DESKTOP}


def entries(keys):
    return [k for k in keys if "\\\\uninstall\\\\" in k and "undarel" in k]


def test_installer_under_wine(work):
    v = project_version()
    setup = artifact(work, "undarel-%s-setup.exe" % v)
    with Prefix(work) as s:
        fresh(s)
        files_before, keys_before = s.files(), s.registry()
        system, windows_system = wine_system(s)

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
        # The uninstaller it wrote is signed too.
        ok, out = signature_check(os.path.join(s.prefix, "drive_c/Program Files/Undarel/uninstall.exe"))
        assert ok, "the installed uninstaller: " + out
        new = sorted(s.files() - files_before)
        assert new == sorted(["program files/undarel/release notes.txt", "program files/undarel/uninstall.exe",
                              system + "/undarel.scr"]), new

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

        assert s.run_wine(UNINSTALLER, "/S") == 0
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
        assert s.run_wine(UNINSTALLER, "/S") == 0
        time.sleep(1)
        saver = s.registry().get(DESKTOP, {}).get("scrnsave.exe", "")
        assert saver.lower() == ('"%s"' % other.replace("\\", "\\\\")).lower(), saver
        assert not os.path.exists(os.path.join(s.prefix, "drive_c", system, "undarel.scr"))


def installer_of(version, out):
    """An installer of another version, from the inputs of this run's
    (package.sh's unsigned screen saver and documents)."""
    build = package_build()
    files = os.path.join(build, "win-files")
    r = subprocess.run(["makensis", "-V2", "-DVERSION=" + version, "-DSCR=" + os.path.join(build, "unsigned", "undarel.scr"),
                        "-DICON=" + os.path.join(ROOT, "resources", "icon_main.ico"),
                        "-DLICENSE=" + os.path.join(files, "licence.txt"),
                        "-DNOTES=" + os.path.join(files, "RELEASE-NOTES.txt"), "-DOUTFILE=" + out,
                        os.path.join(ROOT, "packaging", "windows", "undarel.nsi")],
                       capture_output=True, text=True, timeout=120)
    assert r.returncode == 0, r.stdout + r.stderr
    return out


def file_bytes(s):
    """Every file of drive_c outside the temporary folders, with its bytes."""
    out = {}
    top = os.path.join(s.prefix, "drive_c")
    for folder, _, names in os.walk(top):
        rel = os.path.relpath(folder, top).lower()
        if rel.startswith(("windows/temp", "users/")) or "/temp" in rel:
            continue
        for n in names:
            path = os.path.join(folder, n)
            if os.path.isfile(path) and not os.path.islink(path):
                with open(path, "rb") as f:
                    out[os.path.join(rel, n.lower())] = f.read()
    return out


def test_installer_refuses_and_fails_cleanly(work):
    """The three ways an install must leave things as they were: the system
    folder unwritable (chattr +i), and an older installer over a newer copy;
    between them an upgrade in place that keeps one Add/Remove entry."""
    v = project_version()
    setup = artifact(work, "undarel-%s-setup.exe" % v)
    scratch = tempfile.mkdtemp(prefix="undarel-nsis-")
    try:
        newer = installer_of(bump(v), os.path.join(scratch, "newer.exe"))
        with Prefix(work) as s:
            fresh(s)
            system, windows_system = wine_system(s)
            other = "C:\\windows\\system32\\other.scr"
            s.run_wine("reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "SCRNSAVE.EXE", "/d", other, "/f")
            files_before, keys_before = s.files(), s.registry()
            folder = os.path.join(s.prefix, "drive_c", system)
            subprocess.run(["chattr", "+i", folder], check=True)
            try:
                code = s.run_wine(setup, "/S", "/CURRENT")
            finally:
                subprocess.run(["chattr", "-i", folder], check=True)
            assert code != 0, "the install into an unwritable system folder reported success"
            files_after, keys_after = s.files(), s.registry()
            assert files_after == files_before, sorted(files_after ^ files_before)
            assert not entries(keys_after), "an Add/Remove entry after a failed install"
            assert keys_after.get(DESKTOP) == keys_before.get(DESKTOP), "SCRNSAVE.EXE changed by a failed install"
            assert sorted(keys_after) == sorted(keys_before), sorted(set(keys_after) ^ set(keys_before))

            # 1.0.1 over 1.0.0: in place, one entry, the newer version.
            assert s.run_wine(setup, "/S") == 0
            installed = s.files()
            assert s.run_wine(newer, "/S") == 0
            keys = s.registry()
            assert len(entries(keys)) == 1, entries(keys)
            assert keys[entries(keys)[0]].get("displayversion") == '"%s"' % bump(v), keys[entries(keys)[0]]
            assert s.files() == installed, sorted(s.files() ^ installed)
            # Then the older one over it: refused, nothing changed.
            upgraded, keys_upgraded = file_bytes(s), s.registry()
            code = s.run_wine(setup, "/S")
            assert code != 0, "an older installer went over a newer install"
            assert file_bytes(s) == upgraded, "an older installer changed files of the newer install"
            keys = s.registry()
            assert sorted(keys) == sorted(keys_upgraded), sorted(set(keys) ^ set(keys_upgraded))
            assert installers_keys(keys) == installers_keys(keys_upgraded), "an older installer changed the registry"
            assert s.run_wine(UNINSTALLER, "/S") == 0
            time.sleep(1)
            assert not entries(s.registry())
    finally:
        shutil.rmtree(scratch)


def bump(version):
    parts = version.split(".")
    return ".".join(parts[:-1] + [str(int(parts[-1]) + 1)])


def setup_windows(s, title):
    """(id, title) of the visible windows whose title begins with this one."""
    out = []
    for wid in s._xdotool("search", "--onlyvisible", "--name", "^" + re.escape(title), check=False).split():
        out.append((wid, s._xdotool("getwindowname", wid, check=False).strip()))
    return out


def walk_pages(s, title, pages, work, names, before_key=None, focused=()):
    """Steps through the installer's pages with Enter, a screenshot of each
    (NAMES: the file names); a page is on the screen once the picture has
    changed and then held still for a moment. BEFORE_KEY(page, wid) acts on
    a page before Enter. The window gets the keyboard focus first, but for
    the pages of FOCUSED (a message box has it). The title stays the same on
    every page."""
    wid = wait_for(lambda: setup_windows(s, title), 60, "the installer")[0][0]

    def settled(differs):
        def look():
            im = s.screenshot()
            if not differs(im):
                return None
            time.sleep(0.7)
            again = s.screenshot()
            return again if again.rgb == im.rgb else None
        return look
    previous = None
    for page, name in zip(pages, names):
        shot = wait_for(settled(lambda im: previous is None or (page(im) if callable(page) else im.rgb != previous.rgb)),
                        60, "the page " + name)
        shot.save_png(os.path.join(shots(work), name))
        previous = shot
        if name not in focused:
            s.focus(wid)
        if before_key:
            before_key(name, wid)
        s.key("Return")
    return wid


def test_installer_pages(work):
    """Each page of the installer as a person sees it: welcome (here with the
    copy it upgrades), the licence, the components, the finish page that
    offers the Screen Saver settings; the refusal of an older installer; the
    progress page with the message of a write that failed."""
    v = project_version()
    setup = artifact(work, "undarel-%s-setup.exe" % v)
    scratch = tempfile.mkdtemp(prefix="undarel-nsis-")
    try:
        newer = installer_of(bump(v), os.path.join(scratch, "newer.exe"))
        with Prefix(work) as s:
            fresh(s)
            assert s.run_wine(setup, "/S") == 0
            title = "Undarel %s Setup" % bump(v)
            p = s.start(newer)
            # The finish page is the one with the welcome page's side picture
            # again, after the progress page.
            side = (s.width // 2 - 200, s.height // 2 + 60)
            welcome = []

            def finish(im):
                return im.pixel(*side) == welcome[0]

            def untick(name, wid):
                if name.endswith("welcome.png"):
                    welcome.append(s.screenshot().pixel(*side))
                if name.endswith("finish.png"):
                    s.key("space")  # the Screen Saver settings stay closed under Wine
                    time.sleep(0.3)
            walk_pages(s, title, [None, None, None, finish], work,
                       ["installer-1-welcome.png", "installer-2-licence.png", "installer-3-components.png",
                        "installer-5-finish.png"], untick)
            assert p.wait(30) == 0
            keys = s.registry()
            assert keys[entries(keys)[0]].get("displayversion") == '"%s"' % bump(v)
            # The older installer says why it stops.
            p = s.start(setup)
            wid = s.wait_window("Undarel %s Setup" % v, timeout=30)
            time.sleep(1.5)
            s.screenshot(os.path.join(shots(work), "installer-6-refused.png"))
            s.focus(wid)
            s.key("Return")
            assert p.wait(20) == 3
            assert s.run_wine(UNINSTALLER, "/S") == 0

            # A write that fails, as a person sees it: the message over the
            # progress page, then the installer ends with 2.
            system, _ = wine_system(s)
            folder = os.path.join(s.prefix, "drive_c", system)
            subprocess.run(["chattr", "+i", folder], check=True)
            try:
                p = s.start(setup)
                wid = walk_pages(s, "Undarel %s Setup" % v, [None, None, None, None], work,
                                 ["installer-7-again-welcome.png", "installer-7-again-licence.png",
                                  "installer-7-again-components.png", "installer-4-progress-failed.png"],
                                 focused=["installer-4-progress-failed.png"])
                # After the message: the progress page says it was aborted; Cancel ends it.
                time.sleep(1.5)
                s.screenshot(os.path.join(shots(work), "installer-4-progress-aborted.png"))
                s.focus(wid)
                s.key("Escape")
                assert p.wait(20) == 2
            finally:
                subprocess.run(["chattr", "-i", folder], check=True)
            assert not entries(s.registry())
            for name in ("installer-7-again-welcome.png", "installer-7-again-licence.png",
                         "installer-7-again-components.png"):
                os.remove(os.path.join(shots(work), name))
    finally:
        shutil.rmtree(scratch)


def same_source_elsewhere():
    """The working tree's files (as git would commit them) in a folder of
    their own."""
    copy = tempfile.mkdtemp(prefix="undarel-again-")
    names = subprocess.run(["git", "-C", ROOT, "ls-files", "-z", "-co", "--exclude-standard"], capture_output=True,
                           check=True).stdout.split(b"\0")
    for name in filter(None, names):
        src = os.path.join(ROOT, name.decode())
        if os.path.isfile(src):
            dst = os.path.join(copy, "src", name.decode())
            os.makedirs(os.path.dirname(dst), exist_ok=True)
            shutil.copy2(src, dst)
    return copy


def digests(folder):
    import hashlib
    out = {}
    for top, _, names in os.walk(folder):
        for n in names:
            with open(os.path.join(top, n), "rb") as f:
                out[os.path.relpath(os.path.join(top, n), folder)] = hashlib.sha256(f.read()).hexdigest()
    return out


def test_reproducible(work):
    """package.sh once more, from a copy of the source in another folder, with
    the same commit's date: every unsigned artifact has the same SHA-256 (the
    Windows program and the page are taken from the first run's trees; the
    .deb's program is built again in the new folder)."""
    copy = same_source_elsewhere()
    try:
        epoch = subprocess.run(["git", "-C", ROOT, "log", "-1", "--format=%ct"], capture_output=True, text=True,
                               check=True).stdout.strip()
        first = package_build()
        env = dict(os.environ, SOURCE_DATE_EPOCH=epoch, UNDAREL_BUILD=os.path.join(copy, "build"),
                   UNDAREL_PACKAGE_WIN=os.environ.get("UNDAREL_PACKAGE_WIN", os.path.join(first, "win")),
                   UNDAREL_PACKAGE_WEB=os.environ.get("UNDAREL_PACKAGE_WEB", os.path.join(first, "web")))
        r = subprocess.run([os.path.join(copy, "src", "scripts", "package.sh"), os.path.join(copy, "dist")], env=env,
                           capture_output=True, text=True, timeout=900)
        assert r.returncode == 0, r.stdout + r.stderr
        v = project_version()
        a = {k: h for k, h in digests(dist(work)).items() if not k.endswith(("setup.exe", "windows.zip", "SHA256SUMS"))}
        b = {k: h for k, h in digests(os.path.join(copy, "dist")).items() if k in a or k not in
             ("undarel-%s-setup.exe" % v, "undarel-%s-windows.zip" % v, "SHA256SUMS")}
        assert a == b, sorted(k for k in set(a) | set(b) if a.get(k) != b.get(k))
        ua, ub = digests(os.path.join(first, "unsigned")), digests(os.path.join(copy, "build", "package", "unsigned"))
        assert sorted(ua) == ["undarel-%s-setup.exe" % v, "undarel-%s-windows.zip" % v, "undarel.scr"], sorted(ua)
        assert ua == ub, sorted(k for k in ua if ua[k] != ub.get(k))
    finally:
        shutil.rmtree(copy)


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


def test_nothing_left_running(work):
    """Whatever the tests started has ended, whatever their outcome: no
    session bus, X server, wineserver, screen saver or hack of theirs runs on."""
    names = ("dbus-daemon", "dbus-run-session", "Xvfb", "wineserver", "xscreensaver", "mate-screensaver",
             "undarel", "dconf-service", "xscreensaver-se", "sleep")
    wait_for(lambda: not marked_processes(names), 10, "the tests' processes to end: %r" % marked_processes(names))


if __name__ == "__main__":
    import uuid
    os.environ.setdefault(MARK, uuid.uuid4().hex)
    if len(sys.argv) > 1:  # only this run's screenshots
        shutil.rmtree(os.path.join(sys.argv[1], "screenshots"), ignore_errors=True)
    harness.main([test_one_version_everywhere, test_sums_cover_every_artifact, test_licence_and_notices_in_every_download,
                  test_documents_from_one_history, test_windows_files_signed_and_stripped,
                  test_run_toy_installs_only_what_the_toy_needs, test_deb_is_lintian_clean,
                  test_deb_installs_runs_and_goes, test_installer_under_wine, test_installer_refuses_and_fails_cleanly,
                  test_installer_pages, test_reproducible, test_nothing_left_running])
