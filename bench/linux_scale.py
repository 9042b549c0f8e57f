"""The Linux program's pixel scale at 3840 x 2160, measured from outside: the
autopilot drives the brush (the same seed each run), frames are counted from
the program's frame trace (UNDAREL_TRACE_FRAMES) and the CPU time of the
program and of the X server (which copies each frame to the screen) read from
/proc, as a share of one core, over the same seconds past the intro. Beside
--scale 2 the same screen unscaled, and the 1920 x 1080 screen whose frames
--scale 2 shows, as anchors in the same run.

    python3 bench/linux_scale.py NATIVE_BUILD [SECONDS]   (default 10)
"""
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from frontends import TracedProgram, cpu_seconds, harness  # noqa: E402

CASES = [("1920x1080", (1920, 1080), []),
         ("3840x2160 --scale 2", (3840, 2160), ["--scale", "2"]),
         ("3840x2160 --scale 1", (3840, 2160), ["--scale", "1"])]


def measure(build, size, args, seconds):
    with harness.Session(build, size[0], size[1], wine=False) as s:
        program = TracedProgram(s, [os.path.join(build, "undarel"), "--auto", "--seed", "5"] + args)
        time.sleep(2.0)  # past the intro
        frames, pid = program.frames, program.popen.pid

        f0, p0, x0, t0 = frames(), cpu_seconds(pid), cpu_seconds(s.xvfb.pid), time.time()
        time.sleep(seconds)
        f1, p1, x1, t1 = frames(), cpu_seconds(pid), cpu_seconds(s.xvfb.pid), time.time()
        program.end()
        wall = t1 - t0
        return (f1 - f0) / wall, (p1 - p0) / wall, (x1 - x0) / wall, 1000 * (p1 - p0) / max(f1 - f0, 1)


def main():
    build = os.path.abspath(sys.argv[1])
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
    print("%-22s %6s %9s %9s %12s" % ("screen", "fps", "program", "Xvfb", "CPU/frame"))
    for name, size, args in CASES:
        fps, program, x, per_frame = measure(build, size, args, seconds)
        print("%-22s %6.1f %8.1f%% %8.1f%% %9.2f ms" % (name, fps, 100 * program, 100 * x, per_frame))


if __name__ == "__main__":
    main()
