"""The native program under hostile input, long runs and failures: storms of
random keys and mouse events keep its frame rate; a soak keeps its memory
flat; every allocation refused in turn ends it with a clear message.

Frames are counted from the program's UNDAREL_TRACE_FRAMES lines on stderr.

    python3 test_native_reliability.py BUILD_DIR [FRAMES]   soak frames (default 600;
                                                            10000 is the long run)"""
import math
import os
import random
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import native  # noqa: E402
import test_reliability_soak as soak  # noqa: E402
import test_reliability_storms as storms  # noqa: E402

SOAK_FRAMES = int(sys.argv[2]) if len(sys.argv) > 2 else 600
FRAME = re.compile(r"^undarel: frame \d+$", re.M)
ALLOCATION = re.compile(r"^undarel: allocation (\d+) of \d+ bytes", re.M)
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
        r = subprocess.run(["xdotool"] + words, env=s._env(), capture_output=True, text=True, timeout=60)
        assert r.returncode == 0, "xdotool: " + r.stderr[-500:]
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


def test_soak(s, build):
    run = Run(s, build)
    wid = s.wait_window(native.TITLE)
    run.wait_frames(5)
    s.focus(wid)
    s.mouse_move(512, 384)
    s.mouse_down(1)
    samples, step, last, baseline, start = [], 0, 0.0, None, time.time()
    while True:
        n = run.frames()
        if n >= SOAK_FRAMES:
            break
        assert run.program.running(), "ended after %d frames: %s" % (n, run.text()[-1000:])
        a = step * 0.15
        s.mouse_move(int(512 + 380 * math.cos(a)), int(384 + 300 * math.sin(1.3 * a)))
        if step % 10 == 0:
            s.key(soak.KEYS[step // 10 % len(soak.KEYS)])
        step += 1
        if time.time() - last >= 2.0:
            last = time.time()
            samples.append(soak.Sample(run.program.pid, n, None))
            if baseline is None and n >= soak.WARM_UP:
                baseline = samples[-1]
        time.sleep(0.05)
    end = soak.Sample(run.program.pid, run.frames(), None)
    took = time.time() - start
    s.mouse_up(1)
    s.key("Escape")
    assert run.program.wait(2) == 0
    assert not SANITIZER.search(run.text()), run.text()[-2000:]
    run.done()
    print("  %d frames in %.0f s, brush held, %d key presses" % (end.frames, took, step // 10 + 1))
    print("  start  " + str(baseline))
    print("  end    " + str(end))
    assert end.private - baseline.private <= 256, "private bytes grew by %d KiB" % (end.private - baseline.private)
    assert end.rss - baseline.rss <= 512, "resident set grew by %d KiB" % (end.rss - baseline.rss)
    assert end.threads == baseline.threads and end.files == baseline.files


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


def test_every_allocation_refused_in_turn(s, build):
    args = ["--auto", "--seed", "9"]
    trace = Run(s, build, args, {"UNDAREL_TRACE_ALLOC": "1"})
    _drive(s, trace)
    assert trace.program.wait(5) == 0
    count = len(ALLOCATION.findall(trace.text()))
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
        if code != 1 or "undarel: allocation %d of" % n not in text or \
                "undarel: Process Runtime Error: Out of memory" not in text or SANITIZER.search(text):
            failures.append("allocation %d refused: exit %d, %r" % (n, code, text[-600:]))
        run.done()
        s.wait_no_window(native.TITLE, 2)
    print("  %d allocations, each refused in turn" % count)
    assert not failures, "\n".join(failures)


def shared(test):
    def run(build):
        with native.session(build) as s:
            test(s, build)
    run.__name__ = test.__name__
    return run


if __name__ == "__main__":
    native.main([shared(t) for t in (test_every_allocation_refused_in_turn, test_input_storm, test_soak)])
