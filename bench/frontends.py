"""The two programs side by side on one 1920 x 1080 Xvfb: the native Linux
program and the Windows program under Wine, each for the same seconds past its
intro with the same input (the left button held, the pointer circling the
screen, the help panel on halfway). Reports per program its frames per second,
the CPU share of the program (and of Wine's server, and of the X server, which
does the copy to the screen) as a share of one core, and the CPU time per frame.

    python3 bench/frontends.py NATIVE_BUILD WINDOWS_BUILD [SECONDS]   (default 20)
"""
import math
import os
import re
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))  # the test harness (tests/harness)
import harness  # noqa: E402
from harness import native  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")
WIN_FRAME = re.compile(rb"trace:bitblt:NtGdiStretchBlt .*dst .*rop=cc0020")
NATIVE_FRAME = re.compile(rb"^undarel: frame \d+$", re.M)


def cpu_seconds(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICKS
    except (FileNotFoundError, ProcessLookupError):
        return 0.0


class TracedProgram:
    """The native program started in session s with its frame trace on (the
    trace goes to a file of its own), its window up."""

    def __init__(self, s, argv, timeout=20):
        self.s = s
        self.log = tempfile.mktemp(suffix=".txt")
        self.popen = subprocess.Popen(argv, env=s._env({"UNDAREL_TRACE_FRAMES": "1"}), stdout=subprocess.DEVNULL,
                                      stderr=open(self.log, "wb"), start_new_session=True)
        s.programs.append(harness.Program(self.popen, os.path.basename(argv[0])))
        self.window = s.wait_window("QX : Undarel", timeout)

    def frames(self):
        with open(self.log, "rb") as f:
            return len(NATIVE_FRAME.findall(f.read()))

    def end(self):
        self.s.key("Escape")
        self.popen.wait(20)
        os.unlink(self.log)


def pids_named(name, marker):
    """Processes of that name whose environment holds marker (this session's
    display or Wine prefix): other programs of the name may run meanwhile."""
    found = []
    for pid in os.listdir("/proc"):
        if pid.isdigit():
            try:
                with open("/proc/%s/comm" % pid) as f:
                    if f.read().strip() != name:
                        continue
                with open("/proc/%s/environ" % pid, "rb") as f:
                    if marker.encode() in f.read().split(b"\0"):
                        found.append(int(pid))
            except OSError:
                pass
    return found


def measure(s, argv, env, frame_pattern, seconds, program_pid, extra_pids):
    log = tempfile.mktemp(suffix=".txt")
    popen = subprocess.Popen(argv, env=s._env(env), stdout=subprocess.DEVNULL, stderr=open(log, "wb"),
                             start_new_session=True)
    p = harness.Program(popen, os.path.basename(argv[-1]))
    s.programs.append(p)
    wid = s.wait_window("QX : Undarel")
    time.sleep(2.0)  # past the intro
    s.focus(wid)
    s.mouse_move(960, 540)
    s.mouse_down(1)
    pid = program_pid(p)
    others = extra_pids()

    def frames():
        with open(log, "rb") as f:
            return len(frame_pattern.findall(f.read()))

    def cpu():
        return cpu_seconds(pid), sum(cpu_seconds(q) for q in others), cpu_seconds(s.xvfb.pid)

    f0, c0, t0 = frames(), cpu(), time.time()
    step = 0
    while time.time() - t0 < seconds:
        a = step * 0.1
        s.mouse_move(int(960 + 800 * math.cos(a)), int(540 + 450 * math.sin(1.3 * a)))
        if step == int(seconds * 10 / 2):
            s.key("F1")
        step += 1
        time.sleep(0.1)
    f1, c1, t1 = frames(), cpu(), time.time()
    s.mouse_up(1)
    s.key("Escape")
    p.wait(10)
    os.unlink(log)
    wall, n = t1 - t0, f1 - f0
    return {"fps": n / wall, "program": (c1[0] - c0[0]) / wall, "server": (c1[1] - c0[1]) / wall,
            "x": (c1[2] - c0[2]) / wall, "ms_per_frame": 1000 * (c1[0] - c0[0]) / max(n, 1)}


def main():
    native_build, windows = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 20.0
    results = {}
    with harness.Session(native_build, 1920, 1080, wine=False) as s:
        results["native"] = measure(s, [os.path.join(native_build, "undarel")], {"UNDAREL_TRACE_FRAMES": "1"},
                                    NATIVE_FRAME, seconds, lambda p: p.pid, lambda: [])
    with harness.Session(windows, 1920, 1080) as s:
        def wine_program(p):
            return native.wait_for(lambda: pids_named("undarel.exe", "DISPLAY=" + s.display), 20,
                                   "the program's process")[0]
        results["wine"] = measure(s, ["wine", os.path.join(windows, "undarel.exe")], {"WINEDEBUG": "+bitblt"},
                                  WIN_FRAME, seconds, wine_program,
                                  lambda: pids_named("wineserver32", "WINEPREFIX=" + s.prefix))
    print("%-8s %6s %10s %10s %10s %12s" % ("program", "fps", "program", "wineserver", "Xvfb", "CPU/frame"))
    for k, r in results.items():
        print("%-8s %6.1f %9.1f%% %9.1f%% %9.1f%% %9.2f ms" % (k, r["fps"], 100 * r["program"], 100 * r["server"],
                                                             100 * r["x"], r["ms_per_frame"]))


if __name__ == "__main__":
    main()
