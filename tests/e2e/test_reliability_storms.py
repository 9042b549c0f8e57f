"""Close storms and input storms on the real program.

Close storm: Alt+F4 at random moments of start-up (the intro wait, the font
load right after it, the first frames, frames with the brush and the help
panel) over many runs; every run must exit 0 within two seconds of the key,
none may hang or crash. Input storm: thousands of random key and mouse events
in a few seconds; the program keeps its frame rate and ends on Esc with 0.

The frame rate is counted from outside: Wine's bitblt trace (WINEDEBUG=+bitblt)
logs every copy of a whole frame to the window.

    python3 test_reliability_storms.py BUILD_DIR [RUNS]    RUNS close-storm runs (default 20)"""
import os
import random
import re
import sys
import tempfile
import time

import harness
from harness import Session
from harness.storms import BURSTS, BURST_EVENTS, frame_rate, storm_script

PROGRAM = "undarel.exe"
TITLE = "QX : Undarel"
CLOSE_RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 20
CRASH = re.compile(r"Unhandled exception|Unhandled page fault|err:seh|wine: Assertion|stack overflow", re.I)
FRAME = re.compile(r"trace:bitblt:NtGdiStretchBlt .*dst .*rop=cc0020")


class Run:
    """The program with extra environment; stderr (Wine's traces) kept in a file."""

    def __init__(self, s, env, workdir):
        self.log = os.path.join(workdir, "stderr-%d.txt" % time.monotonic_ns())
        self.file = open(self.log, "w")
        self.program = s.start(PROGRAM, env=env, stderr=self.file, cwd=workdir)

    def text(self):
        self.file.flush()
        with open(self.log, errors="replace") as f:
            return f.read()

    def frames(self):
        return len(FRAME.findall(self.text()))


# Moments after the window appears: the intro is up for a second, the font
# loads right after it, then frames run. One phase waits for the font's own
# allocation (the fourth, traced by the program's allocation hook) and closes
# at that moment.
PHASES = ["intro", "intro end", "font allocation", "frames", "brush and help"]


def close_moment(rng, i):
    phase = PHASES[i % len(PHASES)]
    delay = {"intro": rng.uniform(0.0, 0.9), "intro end": rng.uniform(0.9, 1.3), "font allocation": 0.0,
             "frames": rng.uniform(1.3, 2.5), "brush and help": rng.uniform(1.6, 2.4)}[phase]
    return phase, delay


def test_close_storm(build):
    rng = random.Random(20261218)
    workdir = tempfile.mkdtemp(prefix="undarel-storm-")
    exits = {}
    with Session(build) as s:
        for i in range(CLOSE_RUNS):
            phase, delay = close_moment(rng, i)
            env = {"WINEDEBUG": "err+seh"}
            if phase == "font allocation":
                env["UNDAREL_TRACE_ALLOC"] = "1"
            run = Run(s, env, workdir)
            wid = s.wait_window(TITLE)
            shown = time.time()
            s.focus(wid)
            if phase == "brush and help":
                time.sleep(max(0.0, 1.3 - (time.time() - shown)))
                s.key("F1")
                s.mouse_move(rng.randrange(1024), rng.randrange(768))
                s.mouse_down(1)
                s.mouse_move(rng.randrange(1024), rng.randrange(768))
            if phase == "font allocation":
                deadline = time.time() + 5
                while "allocation 4 of" not in run.text() and time.time() < deadline:
                    time.sleep(0.002)
                assert "allocation 4 of" in run.text(), run.text()[-500:]
                delay = time.time() - shown
            time.sleep(max(0.0, delay - (time.time() - shown)))
            start = time.time()
            s.key("alt+F4")
            try:
                code = run.program.wait(2.0)
            finally:
                if phase == "brush and help":
                    s.mouse_up(1)
            took = time.time() - start
            assert code == 0, "run %d (%s, %.2f s): exit code %#x" % (i, phase, delay, code)
            assert not CRASH.search(run.text()), run.text()[-2000:]
            assert not s.windows(TITLE), "run %d: a window is left" % i
            exits.setdefault(phase, []).append((delay, took))
    for phase in PHASES:
        runs = exits.get(phase, [])
        if runs:
            print("  Alt+F4 %-16s %2d runs at %.2f-%.2f s after the window, exit 0 after %.2f s at most"
                  % (phase + ":", len(runs), min(d for d, _ in runs), max(d for d, _ in runs),
                     max(t for _, t in runs)))
    print("  %d runs, none hung or crashed" % sum(len(t) for t in exits.values()))


def test_input_storm(build):
    rng = random.Random(1218)
    workdir = tempfile.mkdtemp(prefix="undarel-storm-")
    with Session(build) as s:
        run = Run(s, {"WINEDEBUG": "err+seh,+bitblt"}, workdir)
        wid = s.wait_window(TITLE)
        time.sleep(2.0)  # past the intro
        s.focus(wid)
        # A picture at rest is not copied again, so the calm rate is counted
        # with the brush held (every frame then differs).
        s.mouse_move(512, 600)
        s.mouse_down(1)
        calm = frame_rate(run, 2.0)
        s.mouse_up(1)
        assert calm >= 20, "only %.1f frames per second before the storm" % calm
        total, rates, times = 0, [], []
        for burst in range(BURSTS):
            words = storm_script(rng, BURST_EVENTS)
            frames = run.frames()
            start = time.time()
            r = s.run(["xdotool"] + words)
            assert r.returncode == 0, "xdotool: " + r.stderr.decode(errors="replace")[-500:]
            took = time.time() - start
            rates.append((run.frames() - frames) / took)
            times.append(took)
            total += BURST_EVENTS
            assert run.program.running(), "the program ended during the storm"
        after = frame_rate(run, 1.0)
        print("  %d events in %d bursts of %s s; frames per second: %.1f before, %s during, %.1f after"
              % (total, BURSTS, "/".join("%.1f" % t for t in times), calm, ", ".join("%.1f" % r for r in rates), after))
        # The rate is held by the pacer; a storm of messages must not starve it.
        assert min(rates) >= 0.8 * calm and after >= 0.8 * calm, (calm, rates, after)
        # F10 goes to DefWindowProc, which enters its keyboard menu mode once
        # for every F10 of the storm still queued: each Esc then leaves one of
        # them, as it would for a person, and the next one reaches the toy.
        s.focus(wid)
        escapes = 0
        while run.program.running() and escapes < 100:
            s.key("Escape")
            escapes += 1
            deadline = time.time() + 0.3
            while run.program.running() and time.time() < deadline:
                time.sleep(0.05)
        print("  ended after %d Esc" % escapes)
        assert run.program.wait(5) == 0
        assert not CRASH.search(run.text()), run.text()[-2000:]


if __name__ == "__main__":
    harness.main([test_close_storm, test_input_storm])
