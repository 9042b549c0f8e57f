"""A screen under 64 pixels high has no strings: the toy still runs, showing
only its top band, and Esc still ends it with 0."""

import harness
from harness import Session
from test_toy_waves import TITLE, poll

AZURE = (0x00, 0x9B, 0xFF)  # the first scheme's top colour


def test_no_strings_still_runs_and_ends(build):
    with Session(build, width=320, height=48) as s:
        p = s.start("undarel.exe")
        wid = s.wait_window(TITLE)
        img, _ = poll(s, lambda im: im.pixel(0, 0) == AZURE and im.pixel(319, 47) == AZURE, 10, "top band")
        img = s.screenshot()
        wrong = [(x, y) for y in range(48) for x in range(320) if img.pixel(x, y) != AZURE]
        assert not wrong, "%d pixels are not the top band's, first %r" % (len(wrong), wrong[:5])
        s.focus(wid)
        s.key("Escape")
        assert p.wait(10) == 0


if __name__ == "__main__":
    harness.main([test_no_strings_still_runs_and_ends])
