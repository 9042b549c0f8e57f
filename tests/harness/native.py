"""Helpers of the Linux program's end-to-end tests: the program on a private
Xvfb (a harness Session without Wine) and the window host. They need no
Windows build: the Windows program's pictures are checksums in the tree
(harness.reference).

    PYTHONPATH=tests python3 tests/linux/test_native_X.py NATIVE_BUILD_DIR
"""
import os
import subprocess
import time

import harness
from harness import wait_for  # noqa: F401  (the tests call it as native.wait_for)

TITLE = "QX : Undarel"


def session(build, width=1024, height=768):
    return harness.Session(build, width, height, wine=False)


def program(build):
    return os.path.join(os.path.abspath(build), "undarel")


def start(s, build, args=(), env=None, stderr=None):
    return s.spawn([program(build)] + list(args), env, stderr)


def shots_dir(build):
    d = os.path.join(build, "screenshots")
    os.makedirs(d, exist_ok=True)
    return d


def wait_exit(p, timeout):
    """(exit code, seconds it took) of a program asked to end just now."""
    start = time.time()
    code = p.wait(timeout)
    return code, time.time() - start


class Host:
    """The x_host helper on the session's display: makes, resizes, destroys
    a window of its own and asks windows to close."""

    def __init__(self, s, build):
        env = dict(os.environ, DISPLAY=s.display)
        self.proc = subprocess.Popen([os.path.join(build, "x_host")], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, env=env, text=True)

    def ask(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        answer = self.proc.stdout.readline().strip()
        if not answer or answer == "?":
            raise RuntimeError("x_host did not do %r" % line)
        return answer

    def create(self, w, h):
        return int(self.ask("create %d %d" % (w, h)))

    def close(self):
        if self.proc.poll() is None:
            self.proc.stdin.close()
            self.proc.wait(5)


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def main(tests):
    harness.main(tests)


def crop(img, x, y, w, h):
    rows = [img.rgb[((y + r) * img.width + x) * 3:((y + r) * img.width + x + w) * 3] for r in range(h)]
    return harness.Image(w, h, b"".join(rows))


class WindowView:
    """A session whose screenshots show one window only (the toy in --window mode)."""

    def __init__(self, s, wid):
        self.s, self.wid = s, wid

    def screenshot(self, png_path=None):
        x, y, w, h = self.s.geometry(self.wid)
        img = crop(self.s.screenshot(), x, y, w, h)
        if png_path:
            img.save_png(png_path)
        return img
