"""Closing the window while the main routine runs: the process thread is
stopped without leaving a lock held, the window goes and the program exits 0
within two seconds, whatever the routine was doing."""
import os
import time

import harness

PROBE = "undarel_probe.exe"
TITLE = "QX : Undarel"


def start(s, routine):
    report = harness.temp_path(".txt")
    p = s.start(PROBE, [], env={"UNDAREL_PROBE": routine, "UNDAREL_PROBE_REPORT": s.wine_path(report)})
    wid = s.wait_window(TITLE)
    return p, wid, report


def alt_f4_and_time_the_exit(s, p, wid):
    s.mouse_move(512, 384)
    s.focus(wid)
    start = time.time()
    s.key("alt+F4")
    code = p.wait(10)
    took = time.time() - start
    assert code == 0, code
    assert took < 2.0, "took %.2f s" % took
    s.wait_no_window(TITLE, 1)
    return took


def close_repeatedly(s, routine, wait_for, runs=5, settle=(0.0, 0.3, 0.05, 0.6, 0.15)):
    times = []
    for i in range(runs):
        p, wid, report = start(s, routine)
        harness.wait_report(report, wait_for)
        time.sleep(settle[i % len(settle)])
        times.append(alt_f4_and_time_the_exit(s, p, wid))
        os.unlink(report)
    print("  exits after Alt+F4: " + ", ".join("%.2f s" % t for t in times))


def test_alt_f4_while_frames_run(s):
    close_repeatedly(s, "pattern", "pattern_drawn")


def test_alt_f4_while_frames_use_the_heap_and_gdi(s):
    close_repeatedly(s, "heap", "pattern_drawn")


def test_alt_f4_during_the_intro_wait(s):
    close_repeatedly(s, "intro", "intro_shown", runs=3, settle=(0.1, 0.5, 0.8))


def test_intro_timer_ticks_and_the_routine_goes_on(s):
    p, wid, report = start(s, "intro")
    r = harness.wait_report(report, "pattern_drawn", timeout=10)
    ms = int(r["intro_ms"])
    assert 1000 <= ms <= 1400, ms
    print("  WaitIntro returned after %d ms" % ms)
    s.focus(wid)
    s.key("Escape")
    assert p.wait(10) == 0


def test_a_run_time_error_box_ends_the_program_after_ok(s):
    for routine, text in (("error", "error_returned"), ("oom", "allocation_returned")):
        p, wid, report = start(s, routine)
        box = s.wait_window("Process Runtime Error")
        s.focus(box)
        start_time = time.time()
        s.key("Return")
        assert p.wait(10) == 0, routine
        took = time.time() - start_time
        assert took < 2.0, (routine, took)
        assert text not in harness.read_report(report), routine
        print("  %s: exit %.2f s after OK" % (routine, took))


def test_alt_f4_while_the_routine_never_reaches_a_safe_point(s):
    p, wid, report = start(s, "spin")
    harness.wait_report(report, "spinning")
    took = alt_f4_and_time_the_exit(s, p, wid)
    print("  exit %.2f s after Alt+F4" % took)


if __name__ == "__main__":
    harness.main(shared_session=True, tests=[
        test_alt_f4_while_frames_run,
        test_alt_f4_while_frames_use_the_heap_and_gdi,
        test_alt_f4_during_the_intro_wait,
        test_intro_timer_ticks_and_the_routine_goes_on,
        test_a_run_time_error_box_ends_the_program_after_ok,
        test_alt_f4_while_the_routine_never_reaches_a_safe_point,
    ])
