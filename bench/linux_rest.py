"""The Linux program left alone after a touch, measured from outside: on a
large Xvfb screen the left button is held for a few seconds with the pointer
moving, then released; from then on the program's CPU time (all its threads,
from /proc) and the frames it presents (UNDAREL_TRACE_FRAMES) are read every
PERIOD seconds, as a share of one core, until SECONDS after the release.

    python3 bench/linux_rest.py NATIVE_BUILD [WIDTHxHEIGHT] [SECONDS] [PERIOD]
    (defaults 7680x4320, 300, 10)
"""
import math
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from frontends import TracedProgram, cpu_seconds, harness  # noqa: E402

PUSH_SECONDS = 4.0


def main():
    build = os.path.abspath(sys.argv[1])
    w, h = (int(n) for n in (sys.argv[2] if len(sys.argv) > 2 else "7680x4320").split("x"))
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 300.0
    period = float(sys.argv[4]) if len(sys.argv) > 4 else 10.0
    with harness.Session(build, w, h, wine=False) as s:
        program = TracedProgram(s, [os.path.join(build, "undarel")], timeout=60)
        time.sleep(3.0)  # past the intro
        s.focus(program.window)

        s.mouse_move(w // 2, h // 2)
        s.mouse_down(1)
        t0, step = time.time(), 0
        while time.time() - t0 < PUSH_SECONDS:
            a = step * 0.1
            s.mouse_move(int(w / 2 + w / 3 * math.cos(a)), int(h / 2 + h / 3 * math.sin(1.3 * a)))
            step += 1
            time.sleep(0.1)
        s.mouse_up(1)
        released = time.time()
        print("%dx%d, pushed %.0f s; after the release:" % (w, h, PUSH_SECONDS))
        print("%10s %8s %8s" % ("seconds", "fps", "program"))
        f0, c0, t0 = program.frames(), cpu_seconds(program.popen.pid), time.time()
        while t0 - released < seconds:
            time.sleep(period)
            f1, c1, t1 = program.frames(), cpu_seconds(program.popen.pid), time.time()
            print("%4.0f-%-5.0f %8.1f %7.1f%%" % (t0 - released, t1 - released, (f1 - f0) / (t1 - t0),
                                                 100 * (c1 - c0) / (t1 - t0)), flush=True)
            f0, c0, t0 = f1, c1, t1
        program.end()


if __name__ == "__main__":
    main()
