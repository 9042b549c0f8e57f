"""A resize of the Linux program's window (--window) after the intro: the toy
starts again at the new size at once, without the logo, with the scheme,
the dots, the help, the brush size and the brush force it had; a drag, many
resizes in a row, shows no logo either."""
import os
import time

from harness import native
from harness import toy_states
from test_native_controls import red_rise

W, H = 1024, 768


def start_window(s, build, size):
    p = native.start(s, build, ("--window", "%dx%d" % size))
    wid = s.wait_window(native.TITLE)
    view = native.WindowView(s, wid)
    toy_states.settle(view, lambda im: toy_states.looks_like_scheme(im, 0, True), "the waves", timeout=10)
    s.focus(wid)
    return p, wid, view


def resize_watching(s, wid, view, sizes, shown, timeout=10):
    """Resizes the window through sizes, then reads it until shown(picture)
    has held for 1.2 s (longer than the logo would stay up), failing at any
    picture that shows the logo; returns the last picture."""
    for w, h in sizes:
        s._xdotool("windowsize", "--sync", wid, w, h)
        time.sleep(0.05)
    deadline, since = time.time() + timeout, None
    while True:
        img = view.screenshot()
        assert not toy_states.is_intro(img), "the logo showed after a resize to %dx%d" % (img.width, img.height)
        if since is None and shown(img):
            since = time.time()
        if since is not None and time.time() - since > 1.2:
            return img
        if time.time() > deadline:
            raise native.harness.Timeout("no picture after the resize to %dx%d within %d s" % (sizes[-1] + (timeout,)))


def test_resize_keeps_scheme_dots_and_help_without_the_logo(build):
    with native.session(build, W, H) as s:
        p, wid, view = start_window(s, build, (640, 480))
        for k in ("Return", "Return", "space", "F1"):
            s.key(k)
            time.sleep(0.2)  # a frame apart: two releases in one frame count once

        def state(im, size):
            return (im.width, im.height) == size and toy_states.looks_like_scheme(im, 2, False) \
                and toy_states._panel_dark(im)

        toy_states.settle(view, lambda im: state(im, (640, 480)), "scheme 2, no dots, help")
        # One resize, then a drag: a run of them, larger and smaller.
        for sizes in ([(800, 560)], [(780, 540), (740, 520), (700, 500), (720, 430)]):
            final = sizes[-1]
            resize_watching(s, wid, view, sizes, lambda im: state(im, final))
            img = toy_states.settle(view, lambda im: state(im, final), "the picture at %dx%d" % final)
            img.save_png(os.path.join(native.shots_dir(build), "linux-resized-%dx%d.png" % final))
        s.key("Escape")
        assert p.wait(2) == 0


def _push_after_resize(s, build, keys):
    """Keys released, then a resize from 640 x 480 to 800 x 600, then the brush
    held 0.4 s in the middle: the red rise near the pointer and in a ring 16
    to 23 columns aside, over the flat field at the new size."""
    p, wid, view = start_window(s, build, (640, 480))
    for k in keys:
        s.key(k)
    time.sleep(0.2)
    def flat_field(im):
        return (im.width, im.height) == (800, 600) and toy_states.looks_like_scheme(im, 0, True)

    resize_watching(s, wid, view, [(800, 600)], flat_field)
    flat = toy_states.settle(view, flat_field, "the flat field at 800x600")
    x, y = s.geometry(wid)[:2]
    s.mouse_move(x + 400, y + 300)
    s.mouse_down(1)
    time.sleep(0.4)
    s.mouse_up(1)
    img = view.screenshot()
    s.key("Escape")
    assert p.wait(2) == 0
    return red_rise(img, flat, (368, 260, 432, 340)), red_rise(img, flat, (528, 260, 588, 340))


def test_resize_keeps_brush_size_and_force(build):
    near, ring = {}, {}
    with native.session(build, W, H) as s:
        for name, keys in (("17, 0.75", ()), ("25", ("4",)), ("0.25", ("7",))):
            near[name], ring[name] = _push_after_resize(s, build, keys)
    print("  red rise near / in the ring: " + ", ".join("%s %.1f / %.1f" % (k, near[k], ring[k]) for k in near))
    # Radius 25 columns reaches the ring, 17 barely; force 0.25 pushes a third as hard as 0.75.
    assert ring["25"] > 2 * ring["17, 0.75"], ring
    assert near["0.25"] < 0.7 * near["17, 0.75"], near


if __name__ == "__main__":
    native.main([test_resize_keeps_scheme_dots_and_help_without_the_logo,
                 test_resize_keeps_brush_size_and_force])
