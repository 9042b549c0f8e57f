"""The pixel scale, end to end. With --scale 2 on a 3840 x 2160 screen every
2 x 2 block of the screen is one colour, and the picture of the blocks is
the Windows program's on a 1920 x 1080 screen, pixel for pixel: the intro,
the flat field in every scheme with the dots on and off, the help panel.
Without --scale the display's DPI decides: X's Xft.dpi resource where it is
set, else the screen's size (Xvfb's 100 DPI: no scale). The pointer is
divided likewise; the window of another program (the hack's) shows the
blocks too."""
import os
import time

from harness import native
from harness import reference, toy_states
from harness import Image, Timeout


class BlockError(AssertionError):
    pass


def shrink(img, n):
    """The picture of img's n x n blocks, one pixel each; BlockError names the
    first block that is not one colour."""
    w, h = img.width // n, img.height // n
    stride = img.width * 3
    out = bytearray(w * h * 3)
    for by in range(h):
        first = img.rgb[by * n * stride:(by * n + 1) * stride]
        for r in range(1, n):
            row = img.rgb[(by * n + r) * stride:(by * n + r + 1) * stride]
            if row != first:
                x = next(i for i in range(0, stride, 3) if row[i:i + 3] != first[i:i + 3]) // 3
                raise BlockError("block (%d, %d): row %d differs at x = %d" % (x // n, by, by * n + r, x))
        cols = [bytearray(w * 3) for _ in range(n)]
        for k in range(n):
            for ch in range(3):
                cols[k][ch::3] = first[k * 3 + ch::n * 3][:w]
        for k in range(1, n):
            if cols[k] != cols[0]:
                x = next(i for i in range(0, w * 3, 3) if cols[k][i:i + 3] != cols[0][i:i + 3]) // 3
                raise BlockError("block (%d, %d): column %d differs" % (x, by, x * n + k))
        out[by * w * 3:(by + 1) * w * 3] = cols[0]
    return Image(w, h, bytes(out))


class ShrunkView:
    """A session seen through its n x n blocks: screenshots shrunk by n (each
    block checked to be one colour), the pointer moved in block units."""

    def __init__(self, s, n):
        self.s, self.n = s, n
        self.width, self.height = s.width // n, s.height // n

    def screenshot(self, png_path=None):
        img = shrink(self.s.screenshot(), self.n)
        if png_path:
            img.save_png(png_path)
        return img

    def focus(self, wid):
        self.s.focus(wid)

    def key(self, *names):
        self.s.key(*names)

    def mouse_move(self, x, y):
        self.s.mouse_move(x * self.n, y * self.n)


def first_intro(view, timeout=5):
    """The first screenshot that shows the intro: it is presented whole, in
    one copy, and at this screen size two screenshots can take longer than
    the intro stays up."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        img = view.screenshot()
        if toy_states.is_intro(img):
            return img
    raise Timeout("no intro after %.1f s" % timeout)


def test_scale_2_shows_the_windows_frames_at_half_the_size(build):
    shots = native.shots_dir(build)
    with native.session(build, 3840, 2160) as s:
        p = native.start(s, build, ["--scale", "2"])
        wid = s.wait_window(native.TITLE)
        view = ShrunkView(s, 2)
        got = {"intro": first_intro(view)}
        toy_states.walk_after_intro(view, wid, got)
        s.screenshot(os.path.join(shots, "linux-3840x2160-scale2-help.png"))
        s.key("Escape")
        assert p.wait(10) == 0
    failures = reference.mismatches(got, reference.walk(1920, 1080), "scale2", shots, prefix="linux")
    assert not failures, "\n".join(failures)


# (X resources, the scale they ask for); a screen every scale divides.
DPI_CASES = [("", 1), ("Xft.dpi:\t96", 1), ("Xft.dpi:\t192", 2), ("Xft.dpi:\t288", 3),
             ("Xft.antialias:\t1\\nXft.dpi:\t144", 1)]
SCREEN = (1152, 864)


def scale_shown(s):
    """The largest n for which the waves' picture is one of n x n blocks."""
    img = s.screenshot()
    for n in (3, 2, 1):
        try:
            small = shrink(img, n)
        except BlockError:
            continue
        if toy_states.looks_like_scheme(small, 0, True):
            return n
    return None


def test_the_default_scale_follows_the_display_dpi(build):
    seen = {}
    with native.session(build, *SCREEN) as s:
        host = native.Host(s, build)
        try:
            for resources, want in DPI_CASES:
                host.ask("resources " + resources)
                p = native.start(s, build)
                s.wait_window(native.TITLE)
                seen[resources] = native.wait_for(lambda: scale_shown(s), 10, "the waves")
                s.key("Escape")
                assert p.wait(5) == 0
        finally:
            host.close()
    print("  scales: " + ", ".join("%r %d" % (r or "(none)", n) for r, n in seen.items()))
    assert seen == {r: n for r, n in DPI_CASES}, seen


def test_the_brush_pushes_where_the_pointer_is(build):
    """--scale 2 full screen on 1280 x 960: the pointer at (900, 500) of the
    screen is at (450, 250) of the toy, where the strings rise."""
    from test_native_controls import red_rise
    with native.session(build, 1280, 960) as s:
        p = native.start(s, build, ["--scale", "2"])
        wid = s.wait_window(native.TITLE)
        view = ShrunkView(s, 2)
        # 640 x 480 is smaller than the intro's picture: the intro shows reduced, not in blocks.
        native.wait_for(lambda: s.screenshot().pixel(5, 5) != (0, 0, 0), 5, "the end of the intro")
        flat = toy_states.settle(view, lambda im: toy_states.looks_like_scheme(im, 0, True), "the waves")
        s.focus(wid)
        s.mouse_move(900, 500)
        s.mouse_down(1)
        time.sleep(0.6)
        pushed = view.screenshot(os.path.join(native.shots_dir(build), "linux-scale2-brush.png"))
        s.mouse_up(1)
        s.key("Escape")
        assert p.wait(5) == 0
    near, far = red_rise(pushed, flat, (420, 220, 480, 280)), red_rise(pushed, flat, (120, 220, 180, 280))
    assert near > 6 and near > 3 * abs(far), "red up by %.1f near the pointer, %.1f aside" % (near, far)


def test_the_hack_window_in_blocks_too(build):
    """The X window of another program (-window-id), drawn with Xlib: blocks
    of 3 in a window of 600 x 390, the toy's 200 x 130 field in them; again
    after the window is resized."""
    with native.session(build, 1024, 768) as s:
        host = native.Host(s, build)
        try:
            wid = host.create(600, 390)
            p = native.start(s, build, ["-window-id", str(wid), "--no-auto", "--scale", "3"])
            for w, h in ((600, 390), (450, 300)):
                if (w, h) != (600, 390):
                    host.ask("resize %d %d" % (w, h))

                def field():
                    # The intro, smaller than its picture here, shows reduced, not in blocks.
                    img = native.crop(s.screenshot(), 0, 0, w, h)
                    if img.pixel(5, 5) == (0, 0, 0):
                        return False
                    return toy_states.looks_like_scheme(shrink(img, 3), 0, True)

                native.wait_for(field, 10, "the field in blocks of 3 at %dx%d" % (w, h))
            s.screenshot(os.path.join(native.shots_dir(build), "linux-hack-scale3.png"))
            os.kill(p.pid, 15)
            assert p.wait(5) == 0
        finally:
            host.close()


if __name__ == "__main__":
    native.main([test_scale_2_shows_the_windows_frames_at_half_the_size,
                 test_the_default_scale_follows_the_display_dpi,
                 test_the_brush_pushes_where_the_pointer_is,
                 test_the_hack_window_in_blocks_too])
