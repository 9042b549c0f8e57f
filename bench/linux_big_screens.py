"""The Linux program on large screens, measured from outside: frames per
second from its frame trace (UNDAREL_TRACE_FRAMES) and the CPU time of the
program and of the X server from /proc, over the same seconds past the intro.
A 7680 x 4320 screen with the autopilot driving (one seed), and a 3840 x 2160
screen with the left button held and the pointer circling it, beside a
1920 x 1080 screen with the autopilot in the same run.

    python3 bench/linux_big_screens.py NATIVE_BUILD [SECONDS]   (default 20)
"""
import math
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from frontends import TracedProgram, cpu_seconds, harness  # noqa: E402


def measure(build, width, height, args, brush, seconds):
    with harness.Session(build, width, height, wine=False) as s:
        program = TracedProgram(s, [os.path.join(build, "undarel")] + args)
        time.sleep(3.0)  # past the intro, and the autopilot under way
        if brush:
            s.focus(program.window)
            s.mouse_move(width // 2, height // 2)
            s.mouse_down(1)
        pid = program.popen.pid
        f0, p0, x0, t0 = program.frames(), cpu_seconds(pid), cpu_seconds(s.xvfb.pid), time.time()
        step = 0
        while time.time() - t0 < seconds:
            if brush:
                a = step * 0.1
                s.mouse_move(int(width / 2 + 0.42 * width * math.cos(a)),
                             int(height / 2 + 0.42 * height * math.sin(1.3 * a)))
            step += 1
            time.sleep(0.1)
        f1, p1, x1, t1 = program.frames(), cpu_seconds(pid), cpu_seconds(s.xvfb.pid), time.time()
        if brush:
            s.mouse_up(1)
        program.end()
        wall = t1 - t0
        return (f1 - f0) / wall, (p1 - p0) / wall, (x1 - x0) / wall, 1000 * (p1 - p0) / max(f1 - f0, 1)


# The 1920 x 1080 screen is the anchor: the pacer's own rate on this machine.
CASES = [("1920x1080 autopilot", 1920, 1080, ["--auto", "--seed", "5"], False),
         ("7680x4320 autopilot", 7680, 4320, ["--auto", "--seed", "5"], False),
         ("3840x2160 brush held", 3840, 2160, [], True)]


def main():
    build = os.path.abspath(sys.argv[1])
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 20.0
    print("%-22s %6s %9s %9s %12s" % ("screen", "fps", "program", "Xvfb", "CPU/frame"))
    for name, width, height, args, brush in CASES:
        fps, program, x, per_frame = measure(build, width, height, args, brush, seconds)
        print("%-22s %6.1f %8.1f%% %8.1f%% %9.2f ms" % (name, fps, 100 * program, 100 * x, per_frame), flush=True)


if __name__ == "__main__":
    main()
