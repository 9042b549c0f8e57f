"""The shell's run modes, window and endings, driven through the probe program."""
import os
import time

import harness

PROBE = "undarel_probe.exe"
TITLE = "QX : Undarel"
HELP_CAPTION = "    Tarnwell"
WS_POPUP, WS_VISIBLE, WS_CLIPSIBLINGS = 0x80000000, 0x10000000, 0x04000000


def run_probe(s, args, routine):
    report = harness.temp_path(".txt")
    p = s.start(PROBE, args, env={"UNDAREL_PROBE": routine, "UNDAREL_PROBE_REPORT": s.wine_path(report)})
    return p, report


def test_full_screen_window_for_no_argument_and_s(s):
    for args in ([], ["/s"], ["/S"]):
        p, report = run_probe(s, args, "pattern")
        wid = s.wait_window(TITLE)
        r = harness.wait_report(report, "pattern_drawn")
        assert s.geometry(wid) == (0, 0, 1024, 768), (args, s.geometry(wid))
        assert r["window_rect"] == "0,0,1024,768", r
        style = int(r["style"], 16)
        # A plain pop-up: no caption, no frame (the system adds the two state bits).
        assert style & ~(WS_VISIBLE | WS_CLIPSIBLINGS) == WS_POPUP, (args, r["style"])
        assert int(r["exstyle"], 16) == 0, r
        assert r["cursor_arrow"] == "1" and r["background_black"] == "1", r
        assert int(r["class_style"], 16) & 0x8 == 0, r  # no CS_DBLCLKS
        s.focus(wid)
        s.mouse_move(500, 400)
        s.key("Escape")
        assert p.wait(10) == 0
        s.wait_no_window(TITLE)
        os.unlink(report)


def test_other_arguments_show_one_help_box_then_exit_0(s):
    for args in (["/c"], ["/p"], ["/c:1234"]):
        p, report = run_probe(s, args, "pattern")
        box = s.wait_window(HELP_CAPTION)
        time.sleep(0.3)
        assert len(s.windows(HELP_CAPTION)) == 1, args
        assert not s.windows(TITLE), args
        assert p.running(), args
        s.focus(box)
        s.key("Return")
        assert p.wait(10) == 0, args
        assert not os.path.exists(report), "the main routine ran for %s" % args


def test_preview_without_a_window_exits_0_at_once(s):
    for args in (["/p", "abc"], ["/p", "99999"], ["/p", "0"], ["/P", "-7"]):
        p, report = run_probe(s, args, "pattern")
        start = time.time()
        assert p.wait(10) == 0, args
        assert not s.windows(TITLE) and not s.windows(HELP_CAPTION), args
        assert not os.path.exists(report), args
        print("  %s ended after %.1f s" % (" ".join(args), time.time() - start))


def test_a_routine_that_returns_ends_the_program_with_0(s):
    for _ in range(2):
        p, report = run_probe(s, [], "return")
        assert p.wait(15) == 0
        assert harness.read_report(report).get("returned") == "1"
        assert not s.windows(TITLE)


if __name__ == "__main__":
    harness.main(shared_session=True, tests=[
        test_full_screen_window_for_no_argument_and_s,
        test_other_arguments_show_one_help_box_then_exit_0,
        test_preview_without_a_window_exits_0_at_once,
        test_a_routine_that_returns_ends_the_program_with_0,
    ])
