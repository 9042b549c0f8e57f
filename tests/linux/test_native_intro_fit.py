"""The intro in a window smaller than its picture (672 x 368 of the toy's
screen): the toy draws it on a larger screen of the window's shape and the
window shows it reduced, the whole logo inside; the play begins at the
window's own scale. A window the picture fits shows it as it is (the pixel
tests)."""
import os
import time

from harness import native, toy_states
from test_native_scale import BlockError, shrink

LOGO_HEIGHT = 214
LOGO_LIT_WIDTH = 643  # the columns of the logo that are not black, of its 655


def lit_box(img, top, bottom):
    """[left, top, right, bottom) of the pixels not black in rows top .. bottom - 1."""
    box = None
    for y in range(max(0, top), min(img.height, bottom)):
        for x in range(img.width):
            if img.pixel(x, y) != (0, 0, 0):
                box = [x, y, x + 1, y + 1] if box is None else \
                    [min(box[0], x), min(box[1], y), max(box[2], x + 1), max(box[3], y + 1)]
    return box


class Blocks:
    """A window seen through its n x n blocks (each checked to be one colour)."""

    def __init__(self, view, n):
        self.view, self.n = view, n

    def screenshot(self, png_path=None):
        # The reduced intro is no picture of blocks: until the play, waited for.
        deadline = time.time() + 5
        while True:
            try:
                return shrink(self.view.screenshot(), self.n)
            except BlockError:
                if time.time() > deadline:
                    raise


def first_intro(view, timeout=5):
    deadline = time.time() + timeout
    while time.time() < deadline:
        img = view.screenshot()
        if toy_states.is_intro(img):
            return img
    raise native.harness.Timeout("no intro")


def check(build, size, args=(), blocks=1):
    """The intro reduced in a window of `size` (screen pixels; `blocks` of
    the scale each way), then the waves at the window's own scale."""
    with native.session(build, 1024, 768) as s:
        p = native.start(s, build, ("--window", "%dx%d" % size) + tuple(args))
        wid = s.wait_window(native.TITLE)
        window = native.WindowView(s, wid)
        intro = first_intro(window)
        intro.save_png(os.path.join(native.shots_dir(build), "intro-fit-%dx%d.png" % size))
        w, h = intro.width, intro.height
        # The reduction: the intro's picture over the toy's side, the larger of the two ways.
        toy_w, toy_h = w // blocks, h // blocks
        reduction = max(672 / w, 368 / h)
        logo = lit_box(intro, h // 2 - int(LOGO_HEIGHT / reduction / 2) - 2, h // 2 + int(LOGO_HEIGHT / reduction / 2) + 2)
        assert logo is not None, "no logo"
        assert logo[0] >= 2 and logo[2] <= w - 2, "the logo spans columns %d .. %d of %d" % (logo[0], logo[2], w)
        want = LOGO_LIT_WIDTH / reduction
        assert abs((logo[2] - logo[0]) - want) <= 2, "the logo %d wide, %d reduced" % (logo[2] - logo[0], want)
        view = Blocks(window, blocks) if blocks > 1 else window
        waves = toy_states.settle(view, lambda im: toy_states.looks_like_scheme(im, 0, True), "the waves", timeout=8)
        assert (waves.width, waves.height) == (toy_w, toy_h)
        s.key("Escape")
        assert p.wait(3) == 0


def test_intro_fits_a_narrow_window(build):
    check(build, (400, 500))


def test_intro_fits_a_low_window(build):
    check(build, (900, 300))


def test_intro_fits_at_scale_2(build):
    check(build, (1000, 600), ("--scale", "2"), blocks=2)


if __name__ == "__main__":
    native.main([test_intro_fits_a_narrow_window, test_intro_fits_a_low_window, test_intro_fits_at_scale_2])
