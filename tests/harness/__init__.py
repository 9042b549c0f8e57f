"""End-to-end harness: the real programs (under Wine, native) on private X
servers, and what every end-to-end test shares. Python 3 standard library
only, plus Xvfb, xdotool and ImageMagick's import. The scripts find it with
tests/ on PYTHONPATH (ctest sets it; by hand: PYTHONPATH=tests python3 ...).
Beside this module: native (the Linux program, its window host), nobody (an
X server and the XScreenSaver daemon as nobody), toy_reference and
toy_states (the toy's pictures by its rules, the walk through them),
reference (the Windows program's frames as checksums), storms and soak; the
browser's side is browser.js, serve.js and png.js.

    import harness
    from harness import Session

    def test_something(build):
        with Session(build) as s:                     # own Xvfb, own Wine prefix
            p = s.start("undarel.exe", ["/s"], env={"UNDAREL_PROBE": "fps"})
            wid = s.wait_window("QX : Undarel")       # X window id, by exact title
            img = s.screenshot("shot.png")            # Image: .width .height .pixel(x, y)
            s.key("Escape")                           # xdotool key names
            assert p.wait(5) == 0                     # exit code, or harness.Timeout

    if __name__ == "__main__":
        harness.main([test_something])                # argv[1] = the build directory

Session(build_dir, width=1024, height=768, depth=24, wine=True)
    Starts Xvfb on a free display (-displayfd) and takes a Wine prefix of its
    own from a small pool, <build_dir>/e2e-wineprefix, -2, -3..., each copied
    from <build_dir>/e2e-wineprefix-template (made once with wineboot) and
    reused. A session holds an exclusive lock on its prefix for its lifetime:
    under ctest -j as many tests run side by side as the pool has prefixes
    (UNDAREL_E2E_PREFIXES, by default a third of the cores, at most 4; 1 runs
    them one after another), each with its own wineserver and display, the
    others wait. Leaving the block (or close()) stops
    exactly what the session started: its programs and X clients by process
    id, the prefix's wineserver with `wineserver -k`, then Xvfb. One session
    at a time per test process: a second one would wait for the first's lock.
    With wine=False it is the display alone, for native programs: no prefix,
    no lock, no wineserver.
  .start(exe, args=(), env=None, stderr=None, cwd=None) -> Program   under Wine; exe relative
                                              to the build directory or absolute
  .spawn(argv, env=None, stderr=None, cwd=None) -> Program   any X client on the session's display;
                                              stderr: a path or an open file for its standard error
  .run(argv, env=None, timeout=60) -> CompletedProcess   a command to its end, output captured
  .run_windows(args, env=None, timeout=120) -> CompletedProcess   the same under Wine (a Windows program,
                                              reg, wineboot...); .start also takes "C:\\..." paths
  .session_bus() -> address                   a D-Bus session bus of the session's own, ended with it
                                              (none is there otherwise: see below)
  .windows(title) -> [wid]                    visible windows with exactly this title
  .wait_window(title, timeout=20) -> wid      raises Timeout
  .wait_no_window(title, timeout=5)           raises Timeout
  .geometry(wid) -> (x, y, width, height)
  .focus(wid)                                 keyboard focus (there is no window manager)
  .screenshot(png_path=None) -> Image         the whole screen; also saved as PNG if a path is given
  .key(*names), .keydown(name), .keyup(name)  e.g. "Escape", "Return", "alt+F4", "F1", "space"
  .mouse_move(x, y), .mouse_down(button=1), .mouse_up(button=1), .click(button=1)
  .wine_path(path) -> str                     the Windows name of a host path (Z:\\...)
  .display                                    ":N"
Program
  .wait(timeout) -> exit code (raises Timeout), .running() -> bool, .kill(), .pid
Image
  .width, .height, .rgb (bytes, row after row), .pixel(x, y) -> (r, g, b), .save_png(path)

Every process a test starts ends with the test: the harness disables the
D-Bus session bus (DBUS_SESSION_BUS_ADDRESS=disabled:, so that no X program
autolaunches a dbus-daemon of its own), marks its process tree with an
environment variable, and main() ends, and fails on, any process so marked
that is still running after the tests (leftovers() lists them).

wait_for(predicate, timeout, what) -> the first true value of predicate()

main(tests) runs the test functions (each gets the build directory), prints
one line per test and a closing "N passed, N failed", and exits 0 only if all passed.
main(tests, shared_session=True) gives each test one Session for the whole file
instead (saves a Wine start per test); programs a test leaves running are
killed before the next one.
"""

import fcntl
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import traceback
import zlib


class Timeout(Exception):
    pass


def wait_for(predicate, timeout, what, step=0.05):
    """The first true value of predicate(), asked every `step` seconds; Timeout after `timeout`."""
    deadline = time.time() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.time() > deadline:
            raise Timeout("no %s after %.1f s" % (what, timeout))
        time.sleep(step)


WINE_ENV = {"WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml="}

# No X program the tests start may autolaunch a session bus (libdbus and
# GDBus autolaunch one only while the variable is unset); a test that needs a
# bus asks Session.session_bus() for one that ends with the session.
NO_SESSION_BUS = "disabled:"
os.environ["DBUS_SESSION_BUS_ADDRESS"] = NO_SESSION_BUS

# Every process this test process starts, and all they start, inherit the
# mark; the first harness process of a tree owns it and checks it at the end.
MARK = "UNDAREL_HARNESS_RUN"
OWNS_MARK = MARK not in os.environ
if OWNS_MARK:
    os.environ[MARK] = "%d-%d" % (os.getpid(), time.time_ns())


def leftovers(name=MARK, value=None):
    """[(pid, command line)] of the running processes whose environment holds
    name=value (by default this test process's mark), this process aside."""
    want = ("%s=%s" % (name, os.environ.get(name) if value is None else value)).encode()
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit() or int(pid) == os.getpid():
            continue
        try:
            with open("/proc/%s/stat" % pid, "rb") as f:
                if f.read().rpartition(b")")[2].split()[0] == b"Z":
                    continue  # ended, not yet waited for
            with open("/proc/%s/environ" % pid, "rb") as f:
                if want not in f.read().split(b"\0"):
                    continue
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                found.append((int(pid), f.read().replace(b"\0", b" ").decode(errors="replace").strip()))
        except (OSError, IndexError):
            pass
    return found


def end_leftovers(name=MARK, value=None):
    """Kills what leftovers() lists; returns that list."""
    left = leftovers(name, value)
    for pid, _ in left:
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass
    return left


class Program:
    def __init__(self, popen, name):
        self.popen = popen
        self.pid = popen.pid
        self.name = name

    def running(self):
        return self.popen.poll() is None

    def wait(self, timeout):
        try:
            code = self.popen.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Timeout("%s still running after %.1f s" % (self.name, timeout))
        return code & 0xFFFFFFFF if code >= 0 else code

    def kill(self):
        if self.popen.poll() is None:
            try:
                os.killpg(self.pid, signal.SIGKILL)
            except (ProcessLookupError, PermissionError):
                pass
            try:
                self.popen.wait(5)
            except subprocess.TimeoutExpired:
                pass


class Image:
    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def save_png(self, path):
        rows = b"".join(b"\0" + self.rgb[y * self.width * 3:(y + 1) * self.width * 3]
                        for y in range(self.height))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(rows, 6)))
            f.write(chunk(b"IEND", b""))


def _parse_ppm(data):
    # P6 <w> <h> <max>\n<bytes>; header fields are separated by whitespace.
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError("unexpected screenshot format %r" % fields)
    w, h = int(fields[1]), int(fields[2])
    return Image(w, h, data[pos + 1:pos + 1 + w * h * 3])


def start_xvfb(width, height, depth, wrap=()):
    """Xvfb on a display it picks itself (-displayfd: no race for a number
    with other tests), its command after wrap (e.g. runuser ...); -> (Popen, ":N")."""
    r, w = os.pipe()
    xvfb = subprocess.Popen(
        list(wrap) + ["Xvfb", "-displayfd", str(w), "-screen", "0", "%dx%dx%d" % (width, height, depth),
                      "-nolisten", "tcp", "-noreset"],
        pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    os.close(w)
    number = b""
    deadline = time.time() + 20
    while not number.endswith(b"\n") and time.time() < deadline:
        chunk = os.read(r, 16)
        if not chunk:
            break
        number += chunk
    os.close(r)
    if not number.strip():
        stop(xvfb)
        raise RuntimeError("Xvfb did not report a display")
    return xvfb, ":" + number.decode().strip()


def stop(popen, timeout=5):
    """Ends a process group started with start_new_session: SIGTERM, then SIGKILL."""
    for sig in (signal.SIGTERM, signal.SIGKILL):
        if popen.poll() is not None:
            return
        try:
            os.killpg(popen.pid, sig)
        except (ProcessLookupError, PermissionError):
            pass
        try:
            popen.wait(timeout)
        except subprocess.TimeoutExpired:
            pass


def screenshot(display, png_path=None):
    """The whole screen of an X display as an Image (also saved as PNG if a path is given)."""
    r = subprocess.run(["import", "-display", display, "-window", "root", "-depth", "8", "ppm:-"],
                       capture_output=True, timeout=30)
    if r.returncode != 0:
        raise RuntimeError("import failed: %s" % r.stderr.decode(errors="replace"))
    img = _parse_ppm(r.stdout)
    if png_path:
        img.save_png(png_path)
    return img


READY = ".undarel-ready-2"


def prefix_pool_size():
    n = os.environ.get("UNDAREL_E2E_PREFIXES")
    if n:
        return max(1, int(n))
    return max(1, min(4, len(os.sched_getaffinity(0)) // 3))


def make_prefix(prefix, display):
    env = dict(os.environ)
    env.update(WINE_ENV)
    env.update({"WINEPREFIX": prefix, "DISPLAY": display})
    shutil.rmtree(prefix, ignore_errors=True)
    subprocess.run(["wineboot", "-i"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
    # There is no window manager on the private display: without this, Wine
    # waits two seconds for one to withdraw every full-screen window it destroys.
    subprocess.run(["wine", "reg", "add", "HKCU\\Software\\Wine\\X11 Driver", "/v", "Managed",
                    "/t", "REG_SZ", "/d", "N", "/f"], env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=120)
    subprocess.run(["wineserver", "-w"], env=env, timeout=120)
    with open(os.path.join(prefix, READY), "w") as f:
        f.write("created by tests/e2e/harness.py\n")


class Session:
    def __init__(self, build_dir, width=1024, height=768, depth=24, wine=True):
        self.build_dir = os.path.abspath(build_dir)
        self.wine = wine
        self.width, self.height = width, height
        self.prefix = None
        self.programs = []
        self.xvfb = None
        self.lock = None
        self.display = None
        self.bus = self.bus_dir = None
        try:
            if wine:
                self._lock_prefix()
            self._start_xvfb(width, height, depth)
            if wine:
                self._prepare_prefix()
        except BaseException:
            self.close()
            raise

    # --- set-up and clean-up -------------------------------------------------

    def _lock_prefix(self):
        names = [os.path.join(self.build_dir, "e2e-wineprefix" + ("-%d" % (i + 1) if i else ""))
                 for i in range(prefix_pool_size())]
        # The first free prefix of the pool; when all are taken, the first to
        # come free (each waiter polls them all).
        while True:
            for name in names:
                lock = open(name + ".lock", "w")
                try:
                    fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
                except BlockingIOError:
                    lock.close()
                    continue
                self.lock, self.prefix = lock, name
                return
            time.sleep(0.2)

    def _start_xvfb(self, width, height, depth):
        self.xvfb, self.display = start_xvfb(width, height, depth)

    def _env(self, extra=None):
        env = dict(os.environ)
        env.update(WINE_ENV)
        if self.prefix:
            env["WINEPREFIX"] = self.prefix
        env["DISPLAY"] = self.display
        env.pop("WAYLAND_DISPLAY", None)
        if extra:
            env.update(extra)
        return env

    def _prepare_prefix(self):
        ready = os.path.join(self.prefix, READY)
        if os.path.exists(ready):
            return
        template = os.path.join(self.build_dir, "e2e-wineprefix-template")
        with open(template + ".lock", "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            if not os.path.exists(os.path.join(template, READY)):
                make_prefix(template, self.display)
        # A copy of a prefix no wineserver runs in (never the template) is a
        # prefix as wineboot makes it, in a fraction of a second.
        shutil.rmtree(self.prefix, ignore_errors=True)
        subprocess.run(["cp", "-a", template, self.prefix], check=True, timeout=300)

    def stop_programs(self):
        """Kills what this session started and is still running."""
        for p in self.programs:
            p.kill()
        self.programs = []

    def close(self):
        self.stop_programs()
        if self.display and self.wine:
            subprocess.run(["wineserver", "-k"], env=self._env(), stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=30)
            try:
                subprocess.run(["wineserver", "-w"], env=self._env(), timeout=10)
            except subprocess.TimeoutExpired:
                pass
        if self.xvfb:
            stop(self.xvfb)
        self.xvfb = None
        self.display = None
        if self.bus_dir:
            shutil.rmtree(self.bus_dir, ignore_errors=True)
            self.bus = self.bus_dir = None
        if self.lock:
            self.lock.close()
            self.lock = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # --- programs ------------------------------------------------------------

    def spawn(self, argv, env=None, stderr=None, cwd=None):
        err = open(stderr, "wb") if isinstance(stderr, str) else stderr or subprocess.DEVNULL
        try:
            popen = subprocess.Popen(argv, env=self._env(env), stdout=subprocess.DEVNULL,
                                     stderr=err, cwd=cwd, start_new_session=True)
        finally:
            if isinstance(stderr, str):
                err.close()
        p = Program(popen, os.path.basename(argv[0]))
        self.programs.append(p)
        return p

    def start(self, exe, args=(), env=None, stderr=None, cwd=None):
        windows_path = re.match(r"[A-Za-z]:\\", exe)
        path = exe if os.path.isabs(exe) or windows_path else os.path.join(self.build_dir, exe)
        p = self.spawn(["wine", path] + list(args), env, stderr, cwd)
        p.name = os.path.basename(path)
        return p

    def run(self, argv, env=None, timeout=60):
        """A command on the session's display (under its prefix), run to its end."""
        return subprocess.run(argv, env=self._env(env), capture_output=True, timeout=timeout)

    def run_windows(self, args, env=None, timeout=120):
        """A Windows program (or wine's own: reg, wineboot...) under the session's prefix, to its end."""
        return self.run(["wine"] + list(args), env, timeout)

    def session_bus(self):
        """The address of a D-Bus session bus of this session's own (started on
        the first call), for programs that cannot run without one."""
        if not self.bus:
            self.bus_dir = tempfile.mkdtemp(prefix="undarel-bus-")
            path = os.path.join(self.bus_dir, "bus")
            self.spawn(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=unix:path=" + path])
            wait_for(lambda: os.path.exists(path), 10, "the session bus")
            self.bus = "unix:path=" + path
        return self.bus

    def wine_path(self, path):
        return "Z:" + os.path.abspath(path).replace("/", "\\")

    # --- windows -------------------------------------------------------------

    def _xdotool(self, *args, check=True):
        r = subprocess.run(["xdotool"] + [str(a) for a in args], env=self._env(),
                           capture_output=True, text=True, timeout=20)
        if check and r.returncode != 0:
            raise RuntimeError("xdotool %s failed: %s" % (" ".join(map(str, args)), r.stderr.strip()))
        return r.stdout

    def windows(self, title):
        pattern = "^" + re.sub(r"([][.^$*+?(){}|\\])", r"\\\1", title) + "$"
        out = self._xdotool("search", "--onlyvisible", "--name", pattern, check=False)
        return [int(line) for line in out.split()]

    def wait_window(self, title, timeout=20):
        deadline = time.time() + timeout
        while time.time() < deadline:
            found = self.windows(title)
            if found:
                return found[0]
            time.sleep(0.1)
        raise Timeout("no window titled %r after %.1f s" % (title, timeout))

    def wait_no_window(self, title, timeout=5):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if not self.windows(title):
                return
            time.sleep(0.1)
        raise Timeout("window titled %r still there after %.1f s" % (title, timeout))

    def geometry(self, wid):
        out = self._xdotool("getwindowgeometry", "--shell", wid)
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def focus(self, wid):
        self._xdotool("windowfocus", "--sync", wid, check=False)

    # --- screen --------------------------------------------------------------

    def screenshot(self, png_path=None):
        return screenshot(self.display, png_path)

    # --- keyboard and mouse --------------------------------------------------

    def key(self, *names):
        self._xdotool("key", *names)

    def keydown(self, name):
        self._xdotool("keydown", name)

    def keyup(self, name):
        self._xdotool("keyup", name)

    def mouse_move(self, x, y):
        self._xdotool("mousemove", x, y)

    def mouse_down(self, button=1):
        self._xdotool("mousedown", button)

    def mouse_up(self, button=1):
        self._xdotool("mouseup", button)

    def click(self, button=1):
        self._xdotool("click", button)


def read_report(path):
    """The probe's "name=value" lines as a dict (later lines win); {} if there is no file."""
    values = {}
    try:
        with open(path) as f:
            for line in f:
                if "=" in line:
                    k, v = line.strip().split("=", 1)
                    values[k] = v
    except FileNotFoundError:
        pass
    return values


def wait_report(path, name, timeout=20):
    """Waits until the report file holds `name`; returns the whole report."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        values = read_report(path)
        if name in values:
            return values
        time.sleep(0.05)
    raise Timeout("report %s has no %r after %.1f s" % (path, name, timeout))


def temp_path(suffix):
    fd, path = tempfile.mkstemp(suffix=suffix, prefix="undarel-e2e-")
    os.close(fd)
    os.unlink(path)
    return path


def main(tests, shared_session=False):
    if len(sys.argv) < 2:
        print("usage: %s BUILD_DIR" % sys.argv[0])
        sys.exit(2)
    build = sys.argv[1]
    passed = failed = 0
    session = Session(build) if shared_session else None
    for t in tests:
        start = time.time()
        try:
            if session:
                try:
                    t(session)
                finally:
                    session.stop_programs()
            else:
                t(build)
        except Exception:
            failed += 1
            print("FAIL %s (%.1f s)" % (t.__name__, time.time() - start))
            traceback.print_exc(file=sys.stdout)
        else:
            passed += 1
            print("PASS %s (%.1f s)" % (t.__name__, time.time() - start))
        sys.stdout.flush()
    if session:
        session.close()
    if OWNS_MARK:
        # What a session ended may take a moment to go (Wine's processes after
        # `wineserver -k`); what is still there then was left running.
        deadline = time.time() + 3
        while leftovers() and time.time() < deadline:
            time.sleep(0.1)
        left = end_leftovers()
        if left:
            failed += 1
            print("FAIL processes the tests left running (now ended):")
            for pid, command in left:
                print("  %d %s" % (pid, command))
    print("%d passed, %d failed" % (passed, failed))
    sys.exit(0 if failed == 0 and passed > 0 else 1)
