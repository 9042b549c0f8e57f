"""The real program's share of one core under Wine, measured from outside.

    python3 bench/wine_cpu_share.py <windows build dir> [seconds]

Starts undarel.exe on a private 1920 x 1080 Xvfb (tests/harness), waits
out the intro and a settling time, then reads utime + stime of the program's
process from /proc/<pid>/stat at the start and the end of a fixed interval:
first with nobody touching it (the field at rest), then with the left button
held in the middle of the screen (the brush pushing every frame). Prints the
share of one core for each, and wineserver's beside it.
"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
import harness
from harness import Session

TITLE = "QX : Undarel"
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """utime + stime so far; None once the process is gone."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return None
    return (int(fields[11]) + int(fields[12])) / TICKS


def pids_named(name):
    found = []
    for d in os.listdir("/proc"):
        if d.isdigit():
            try:
                with open("/proc/%s/comm" % d) as f:
                    if f.read().strip() == name:
                        found.append(int(d))
            except OSError:
                pass
    return found


def of_prefix(pids, prefix):
    """The processes whose environment names this Wine prefix."""
    mine = []
    for p in pids:
        try:
            with open("/proc/%d/environ" % p, "rb") as f:
                if ("WINEPREFIX=" + prefix).encode() in f.read().split(b"\0"):
                    mine.append(p)
        except OSError:
            pass
    return mine


def share(pids, seconds):
    before = {p: cpu_seconds(p) for p in pids}
    t0 = time.time()
    time.sleep(seconds)
    elapsed = time.time() - t0
    after = {p: cpu_seconds(p) for p in pids}
    return {p: (after[p] - before[p]) / elapsed for p in pids if before[p] is not None and after[p] is not None}


def main():
    build = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 20.0
    with Session(build, width=1920, height=1080) as s:
        existing = set(pids_named("undarel.exe"))
        p = s.start("undarel.exe")
        wid = s.wait_window(TITLE, timeout=60)
        time.sleep(4.0)  # the intro, and a few frames after it
        program = [q for q in pids_named("undarel.exe") if q not in existing]
        servers = of_prefix(pids_named("wineserver"), s.prefix)
        s.focus(wid)
        s.mouse_move(1900, 1070)
        time.sleep(2.0)
        rest = share(program + servers, seconds)
        s.mouse_move(960, 540)
        s.mouse_down()
        time.sleep(2.0)
        brush = share(program + servers, seconds)
        s.mouse_up()
        s.key("Escape")
        p.wait(20)
    for what, result in (("at rest", rest), ("brush held", brush)):
        prog = sum(v for q, v in result.items() if q in program)
        serv = sum(v for q, v in result.items() if q in servers)
        print("%-10s undarel.exe %5.1f %% of a core, wineserver %5.1f %% (over %.0f s)" %
              (what, 100 * prog, 100 * serv, seconds))


if __name__ == "__main__":
    main()
