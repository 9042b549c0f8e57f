"""A screen whose width is not a multiple of 8: the window and back buffer are
rounded up to the next multiple and centred, so the window starts at x = -1."""

import harness
from harness import Session

TITLE = "QX : Undarel"


def test_a_1366_pixel_screen_gets_a_1368_pixel_window_at_minus_one(build):
    with Session(build, 1366, 768) as s:
        report = harness.temp_path(".txt")
        p = s.start("undarel_probe.exe", [], env={"UNDAREL_PROBE": "pattern",
                                                  "UNDAREL_PROBE_REPORT": s.wine_path(report)})
        wid = s.wait_window(TITLE)
        r = harness.wait_report(report, "pattern_drawn")
        assert r["screen_size"] == "1368,768", r
        assert r["window_rect"] == "-1,0,1367,768", r
        img = s.screenshot()
        # Canvas column x shows at screen column x - 1: the first band (canvas 10..99) at 9..98.
        assert img.pixel(0, 0) == (0x20, 0x40, 0x60), img.pixel(0, 0)
        assert img.pixel(8, 10) == (0x20, 0x40, 0x60), img.pixel(8, 10)
        assert img.pixel(9, 10) == (0xC0, 0x80, 0x40), img.pixel(9, 10)
        assert img.pixel(98, 10) == (0xC0, 0x80, 0x40), img.pixel(98, 10)
        assert img.pixel(99, 10) == (0x20, 0x40, 0x60), img.pixel(99, 10)
        s.focus(wid)
        s.key("Escape")
        assert p.wait(10) == 0


if __name__ == "__main__":
    harness.main([test_a_1366_pixel_screen_gets_a_1368_pixel_window_at_minus_one])
