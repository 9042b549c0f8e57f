"""Esc released while the intro is up ends the toy right after the intro's
second, with exit code 0 and without a single frame of waves."""
import time

import harness
from harness import Session
from test_toy_waves import TITLE, first_sight, looks_like_intro, looks_like_waves


def test_esc_during_the_intro_ends_without_a_frame(build):
    with Session(build) as s:
        launched = time.time()
        p = s.start("undarel.exe")
        wid = s.wait_window(TITLE)
        _, _, seen, painted_after = first_sight(s, looks_like_intro, launched, 5, "intro")
        s.focus(wid)
        s.key("Escape")
        # Until the program has ended, every screenshot shows the intro or
        # what the window had before it, never the waves.
        while p.running() and time.time() < seen + 5:
            img = s.screenshot()
            assert not (s.windows(TITLE) and looks_like_waves(img)), "a frame of waves was shown"
        ended = time.time()
        assert p.wait(5) == 0
        # The intro holds for its second, which began after painted_after
        # (a little slack for the timer's granularity).
        assert ended - painted_after >= 0.95, "ended %.2f s after the intro could have appeared" % (
            ended - painted_after)
        assert ended - seen < 3.0, "still running %.2f s after the intro appeared" % (ended - seen)
        s.wait_no_window(TITLE)


if __name__ == "__main__":
    harness.main([test_esc_during_the_intro_ends_without_a_frame])
