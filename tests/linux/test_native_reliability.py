"""The native program under hostile input and failures: storms of random keys
and mouse events keep its frame rate; every allocation refused in turn ends it
with a clear message and exit code 1, and so does losing the display.

Frames are counted from the program's UNDAREL_TRACE_FRAMES lines on stderr."""
import os
import random
import re
import tempfile
import time

from harness import native
from harness import storms

FRAME = re.compile(r"^undarel: frame \d+$", re.M)
ALLOCATION = re.compile(r"^undarel: allocation (\d+) of \d+ bytes", re.M)
OPTIONAL = re.compile(r"^undarel: allocation (\d+) of \d+ bytes optional", re.M)
SANITIZER = re.compile(r"AddressSanitizer|LeakSanitizer|runtime error:|Segmentation|Aborted")


class Run:
    """The program with extra environment, its stderr kept in a file."""

    def __init__(self, s, build, args=(), env=None):
        self.log = tempfile.mktemp(prefix="undarel-native-", suffix=".txt")
        self.program = native.start(s, build, args, dict({"UNDAREL_TRACE_FRAMES": "1"}, **(env or {})),
                                    stderr=self.log)

    def text(self):
        with open(self.log, errors="replace") as f:
            return f.read()

    def frames(self):
        return len(FRAME.findall(self.text()))

    def wait_frames(self, n, timeout=15):
        native.wait_for(lambda: self.frames() >= n or not self.program.running(), timeout, "%d frames" % n)

    def done(self):
        os.unlink(self.log)


def test_input_storm(s, build):
    rng = random.Random(1218)
    run = Run(s, build)
    wid = s.wait_window(native.TITLE)
    run.wait_frames(10)
    s.focus(wid)
    calm = storms.frame_rate(run, 2.0)
    assert calm >= 25, "only %.1f frames per second before the storm" % calm
    rates = []
    for _ in range(storms.BURSTS):
        words = storms.storm_script(rng, storms.BURST_EVENTS)
        frames, start = run.frames(), time.time()
        r = s.run(["xdotool"] + words)
        assert r.returncode == 0, "xdotool: " + r.stderr.decode(errors="replace")[-500:]
        rates.append((run.frames() - frames) / (time.time() - start))
        assert run.program.running(), "the program ended during the storm: " + run.text()[-1000:]
    after = storms.frame_rate(run, 1.0)
    print("  %d events; frames per second: %.1f before, %s during, %.1f after"
          % (storms.BURSTS * storms.BURST_EVENTS, calm, ", ".join("%.1f" % r for r in rates), after))
    assert min(rates) >= 0.8 * calm and after >= 0.8 * calm, (calm, rates, after)
    s.focus(wid)
    s.key("Escape")
    assert run.program.wait(2) == 0
    assert not SANITIZER.search(run.text()), run.text()[-2000:]
    run.done()


def _drive(s, run):
    """Start-up, frames with the autopilot's brush, the help panel, Esc; stops
    driving as soon as the program has ended."""
    try:
        wid = s.wait_window(native.TITLE, timeout=10)
    except Exception:
        return
    for action in ("frames", "F1", "frames", "Escape"):
        if not run.program.running():
            return
        if action == "frames":
            run.wait_frames(run.frames() + 15)
        else:
            s.focus(wid)
            s.key(action)


def test_lost_display_ends_the_program(build):
    """The X server ending under a running program (in a window and full
    screen) ends it with a message and 1 at once, not spinning on."""
    for args in (["--window", "640x480"], []):
        with native.session(build) as s:
            run = Run(s, build, args)
            run.wait_frames(5)
            s.xvfb.kill()
            s.xvfb.wait(5)
            code, took = native.wait_exit(run.program, 5)
            text = run.text()
            run.done()
            assert code == 1 and "undarel: the display connection was lost" in text, (args, code, text[-400:])
            assert took < 2, (args, took)


def test_every_allocation_refused_in_turn(s, build):
    args = ["--auto", "--seed", "9"]
    trace = Run(s, build, args, {"UNDAREL_TRACE_ALLOC": "1"})
    _drive(s, trace)
    assert trace.program.wait(5) == 0
    count = len(ALLOCATION.findall(trace.text()))
    optional = {int(n) for n in OPTIONAL.findall(trace.text())}
    trace.done()
    assert count > 0, "no allocation traced"
    failures = []
    for n in range(1, count + 1):
        run = Run(s, build, args, {"UNDAREL_FAIL_ALLOC": str(n)})
        _drive(s, run)
        try:
            code = run.program.wait(5)
        except Exception:
            failures.append("allocation %d refused: still running" % n)
            run.program.kill()
            continue
        text = run.text()
        # One that only serves speed is done without: the run goes on to Esc.
        fine = (code == 0 and "Out of memory" not in text) if n in optional else \
            (code == 1 and "undarel: Process Runtime Error: Out of memory" in text)
        if not fine or "undarel: allocation %d of" % n not in text or SANITIZER.search(text):
            failures.append("allocation %d refused: exit %d, %r" % (n, code, text[-600:]))
        run.done()
        s.wait_no_window(native.TITLE, 2)
    print("  %d allocations, each refused in turn (%d done without)" % (count, len(optional)))
    assert not failures, "\n".join(failures)


def test_refused_back_buffer_and_image_at_8k(build):
    """At 7680 x 4320 the largest allocations, the back buffer (and, drawing
    into the root window, the X image of the window's size) are counted too:
    each refused ends the program at once with "Out of memory" and 1."""
    bytes_8k = 7680 * 4320 * 4
    failures = []
    with native.session(build, 7680, 4320) as s:
        for args in (["--window", "7680x4320"], ["--root"]):
            trace = Run(s, build, args + ["--auto"], {"UNDAREL_TRACE_ALLOC": "1"})
            trace.wait_frames(3, timeout=30)
            trace.program.kill()
            counted = re.findall(r"^undarel: allocation (\d+) of %d bytes$" % bytes_8k, trace.text(), re.M)
            trace.done()
            if len(counted) != (2 if "--root" in args else 1):
                failures.append("%s: %d allocations of the screen's size" % (" ".join(args), len(counted)))
            for n in counted:
                run = Run(s, build, args, {"UNDAREL_FAIL_ALLOC": n})
                code, _ = native.wait_exit(run.program, 10)
                text = run.text()
                lines = [line for line in text.splitlines() if "refused" not in line]
                if code != 1 or lines != ["undarel: Process Runtime Error: Out of memory"] or SANITIZER.search(text):
                    failures.append("%s, allocation %s refused: exit %d, %r" % (" ".join(args), n, code, text[-600:]))
                run.done()
    assert not failures, "\n".join(failures)


def shared(test):
    def run(build):
        with native.session(build) as s:
            test(s, build)
    run.__name__ = test.__name__
    return run


if __name__ == "__main__":
    native.main([shared(t) for t in (test_every_allocation_refused_in_turn, test_input_storm)] +
                [test_lost_display_ends_the_program, test_refused_back_buffer_and_image_at_8k])
