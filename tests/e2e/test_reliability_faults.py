"""Failures the program must survive: every allocation of the drawing and image
code refused in turn, and every image resource missing. Each run shows its
message in the "Process Runtime Error" box and, once the box is closed, ends
with exit code 0: no crash, no hang, no second box.

The allocation hook is the program's own (shell/fault_injection.h):
UNDAREL_TRACE_ALLOC=1 lists the counted allocations on stderr, and
UNDAREL_FAIL_ALLOC=N refuses the N-th. A resource goes missing in a copy of
the program whose resource directory spells that one name differently. The
box's text is read from Wine's message-box trace (WINEDEBUG=+msgbox)."""
import os
import re
import shutil
import struct
import tempfile
import time

import harness
from harness import Session, wait_for

PROGRAM = "undarel.exe"
TITLE = "QX : Undarel"
BOX = "Process Runtime Error"
OUT_OF_MEMORY = "Out of memory"
NOT_FOUND = "BaseSPR : Load : JPG, GIF, PNG or BMP Resource Not Found"
# What a run must never print: a fault of the program or of Wine on its behalf.
CRASH = re.compile(r"Unhandled exception|Unhandled page fault|err:seh|wine: Assertion|"
                   r"virtual_setup_exception|stack overflow", re.I)


class Run:
    """The program started with extra environment, its stderr kept in a file."""

    def __init__(self, s, exe, env, cwd):
        self.log = os.path.join(cwd, "stderr-%d.txt" % time.monotonic_ns())
        self.file = open(self.log, "w")
        self.program = s.start(exe, env=env, stderr=self.file, cwd=cwd)

    def text(self):
        self.file.flush()
        with open(self.log, errors="replace") as f:
            return f.read()

    def boxes(self):
        return re.findall(r'MSGBOX_OnInit L"(.*)"', self.text())

    def allocations(self):
        return [(int(n), int(b)) for n, b in re.findall(r"undarel: allocation (\d+) of (\d+) bytes", self.text())]

    def optional(self):
        """The allocations that only serve speed (the toy does without them)."""
        return {int(n) for n in re.findall(r"undarel: allocation (\d+) of \d+ bytes optional", self.text())}


def close_box_and_expect_exit(s, run, text):
    box = s.wait_window(BOX, timeout=15)
    wait_for(lambda: run.boxes(), 5, "no message-box trace")
    assert run.boxes() == [text], run.boxes()
    s.focus(box)
    s.key("Return")
    start = time.time()
    code = run.program.wait(10)
    took = time.time() - start
    assert code == 0, "exit code %#x" % code
    assert not s.windows(BOX), "a second box"
    assert not CRASH.search(run.text()), run.text()[-2000:]
    assert run.boxes() == [text], run.boxes()
    return took


# The same input script for every run: frames with the brush held, then the
# help panel (its rounded panel and text allocate on first use).
def drive(s, wid, run, stop_at_box=True):
    def box_up():
        return stop_at_box and s.windows(BOX)
    deadline = time.time() + 2.5  # past the one-second intro and the font
    while time.time() < deadline and not box_up():
        time.sleep(0.05)
    if box_up():
        return
    s.focus(wid)
    s.mouse_move(300, 400)
    s.mouse_down(1)
    s.mouse_move(500, 420)
    time.sleep(0.3)
    s.key("F1")
    time.sleep(0.5)
    s.mouse_up(1)


def test_every_allocation_refused_in_turn(build):
    exe = os.path.join(build, PROGRAM)
    cwd = tempfile.mkdtemp(prefix="undarel-faults-")
    with Session(build) as s:
        # Count the allocation points of a run: start-up, the first frames,
        # the brush and the help panel; frames after that allocate nothing.
        run = Run(s, exe, {"UNDAREL_TRACE_ALLOC": "1"}, cwd)
        wid = s.wait_window(TITLE)
        drive(s, wid, run, stop_at_box=False)
        counted = run.allocations()
        optional = run.optional()
        time.sleep(1.5)  # frames with the panel up
        assert run.allocations() == counted, "frames allocate: %s" % run.allocations()[len(counted):]
        s.key("F1")
        s.key("Escape")
        code = run.program.wait(10)
        assert code == 0, "exit code %r" % code
        assert not run.boxes(), run.boxes()
        points = len(counted)
        assert points >= 8 and [n for n, _ in counted] == list(range(1, points + 1)), counted
        print("  %d allocation points: %s bytes" % (points, ", ".join(str(b) for _, b in counted)))

        exits = []
        for n in range(1, points + 1):
            run = Run(s, exe, {"UNDAREL_FAIL_ALLOC": str(n), "WINEDEBUG": "+msgbox"}, cwd)
            wid = s.wait_window(TITLE)
            drive(s, wid, run)
            if n in optional:
                # Done without, silently: the toy plays on until Esc.
                s.key("F1")
                s.key("Escape")
                assert run.program.wait(10) == 0 and not run.boxes(), (n, run.boxes())
            else:
                exits.append(close_box_and_expect_exit(s, run, OUT_OF_MEMORY))
            assert "allocation %d of" % n in run.text() and "refused" in run.text(), run.text()[-1000:]
        print("  refused each of the %d (%d done without): box, then exit 0 after %.2f s at most"
              % (points, len(optional), max(exits)))
    shutil.rmtree(cwd, ignore_errors=True)


def without_resource(exe, name, out):
    """A copy of the program whose resource directory misspells `name`."""
    data = bytearray(open(exe, "rb").read())
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    sections, optional = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from("<H", data, pe + 20)[0]
    for i in range(sections):
        sname, _, _, size, raw = struct.unpack_from("<8sIIII", data, pe + 24 + optional + 40 * i)
        if sname.rstrip(b"\0") == b".rsrc":
            break
    else:
        raise AssertionError("no .rsrc section")
    # Resource names are stored upper-case as counted UTF-16 strings; the
    # directory is searched in order, so the new spelling must sort alike.
    upper = name.upper()
    counted = struct.pack("<H", len(upper)) + upper.encode("utf-16-le")
    at = data.find(counted, raw, raw + size)
    assert at >= 0 and data.find(counted, at + 1, raw + size) < 0, name
    last = at + 2 + 2 * (len(upper) - 1)
    data[last:last + 2] = ("Q" if upper[-1] == "R" else "X").encode("utf-16-le")
    path = os.path.join(out, "undarel-without-%s.exe" % name)
    with open(path, "wb") as f:
        f.write(data)
    return path


def test_every_missing_resource(build):
    exe = os.path.join(build, PROGRAM)
    cwd = tempfile.mkdtemp(prefix="undarel-resources-")  # no file of any image's name here
    with Session(build) as s:
        for name in ["LoadScr", "InfoScr", "UrlScr", "TYPE_EN_RU"]:
            run = Run(s, without_resource(exe, name, cwd), {"WINEDEBUG": "+msgbox"}, cwd)
            wid = s.wait_window(TITLE)
            drive(s, wid, run)
            took = close_box_and_expect_exit(s, run, NOT_FOUND)
            print("  without %s: its message, then exit 0 after %.2f s" % (name, took))
        # Without its icon the program runs as ever, with the standard icon.
        run = Run(s, without_resource(exe, "ICON_MAIN", cwd), {"WINEDEBUG": "+msgbox"}, cwd)
        wid = s.wait_window(TITLE)
        drive(s, wid, run)
        s.key("F1")
        s.key("Escape")
        assert run.program.wait(10) == 0
        assert not run.boxes() and not CRASH.search(run.text()), run.text()[-2000:]
        print("  without ICON_MAIN: runs and ends on Esc with 0")
    shutil.rmtree(cwd, ignore_errors=True)


if __name__ == "__main__":
    harness.main([test_every_allocation_refused_in_turn, test_every_missing_resource])
