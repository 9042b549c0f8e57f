"""The harness's own promises, on this machine: what a session starts ends
with it even when its test fails; no X program can autolaunch a session bus;
a process a test leaves running is found by its mark; the build job slots
never let more jobs run at once than there are slots.

    PYTHONPATH=tests python3 tests/harness/self_test.py BUILD_DIR"""
import os
import shutil
import subprocess
import tempfile
import time

import harness

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def alive(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rpartition(")")[2].split()[0] != "Z"
    except OSError:
        return False


def test_a_session_ends_what_it_started_when_its_test_fails(build):
    started = []
    try:
        with harness.Session(build, 64, 64, wine=False) as s:
            started.append(s.xvfb.pid)
            # A program, and one it starts in its turn.
            p = s.spawn(["sh", "-c", "sleep 60 & echo $! >%s/child; sleep 60" % tempfile.gettempdir()])
            started.append(p.pid)
            bus = s.session_bus()
            r = s.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
                       "org.freedesktop.DBus.ListNames"], {"DBUS_SESSION_BUS_ADDRESS": bus}) \
                if shutil.which("dbus-send") else None
            assert r is None or r.returncode == 0, r
            harness.wait_for(lambda: os.path.exists(os.path.join(tempfile.gettempdir(), "child")), 5, "the child")
            with open(os.path.join(tempfile.gettempdir(), "child")) as f:
                started.append(int(f.read()))
            raise RuntimeError("the test fails here")
    except RuntimeError:
        pass
    os.unlink(os.path.join(tempfile.gettempdir(), "child"))
    left = [pid for pid in started if alive(pid)]
    assert not left, "still running: %r" % left
    assert not harness.leftovers(), harness.leftovers()


def test_no_session_bus_is_autolaunched(build):
    if not shutil.which("dbus-send"):
        print("  (no dbus-send here: nothing could autolaunch a bus)")
        return
    with harness.Session(build, 64, 64, wine=False) as s:
        # With DISPLAY set and no address, libdbus would start a bus for the display.
        r = s.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
                   "org.freedesktop.DBus.ListNames"])
        assert r.returncode != 0, "a session bus answered: %r" % r.stdout
        time.sleep(0.5)
        buses = [c for _, c in harness.leftovers() if "dbus" in c]
    assert not buses, buses


def test_a_process_left_running_is_found_by_its_mark(build):
    marked = subprocess.Popen(["sleep", "60"], start_new_session=True)
    unmarked = subprocess.Popen(["sleep", "60"], start_new_session=True,
                                env={k: v for k, v in os.environ.items() if k != harness.MARK})
    try:
        listed = [pid for pid, _ in harness.leftovers()]
        assert marked.pid in listed and unmarked.pid not in listed, (listed, marked.pid, unmarked.pid)
        assert [pid for pid, _ in harness.end_leftovers()] == [marked.pid]
        marked.wait(5)
        assert not harness.leftovers()
    finally:
        unmarked.kill()
        unmarked.wait(5)
        marked.kill()
        marked.wait(5)


def job(slots, n, line, seconds, priority=0):
    """A job through n job slots that logs `line` as it starts."""
    log = os.path.join(slots, "log")
    return subprocess.Popen([os.path.join(ROOT, "scripts", "job-slot.sh"), "sh", "-c",
                             "echo %s >>%s; sleep %s; echo - >>%s" % (line, log, seconds, log)],
                            env=dict(os.environ, UNDAREL_JOB_SLOTS="%s:%d" % (slots, n),
                                     UNDAREL_JOB_PRIORITY=str(priority)))


def log_lines(slots):
    with open(os.path.join(slots, "log")) as f:
        lines = [line.strip() for line in f]
    os.unlink(os.path.join(slots, "log"))
    return lines


def test_the_job_slots_cap_the_jobs(build):
    """Six jobs through two slots: two at once, never more; with one slot
    held, the waiting jobs of the more urgent build start first."""
    work = tempfile.mkdtemp(prefix="undarel-slots-")
    try:
        jobs = [job(work, 2, "+", 0.3) for _ in range(6)]
        assert all(j.wait(30) == 0 for j in jobs)
        running = most = 0
        for line in log_lines(work):
            running += -1 if line == "-" else 1
            most = max(most, running)
        assert most == 2, "%d jobs at once in 2 slots" % most

        first = job(work, 1, "first", 0.8)
        time.sleep(0.3)
        jobs = [first] + [job(work, 1, "later", 0.05, 2) for _ in range(3)]
        time.sleep(0.1)
        jobs += [job(work, 1, "urgent", 0.05, 1) for _ in range(3)]
        assert all(j.wait(30) == 0 for j in jobs)
        order = [line for line in log_lines(work) if line != "-"]
        assert order == ["first"] + ["urgent"] * 3 + ["later"] * 3, order
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    harness.main([test_a_session_ends_what_it_started_when_its_test_fails, test_no_session_bus_is_autolaunched,
                  test_a_process_left_running_is_found_by_its_mark, test_the_job_slots_cap_the_jobs])
