"""The Windows program's frames under Wine that the browser tests replay
(their checksums are kept by harness.reference).

For each screen size: the intro, then the flat field in every scheme with
the dots on and off (reached by the keys and held until the frame equals the
flat field of the rules, so the state is the same whatever the timing) and
the help panel, named NN-<state> in the order taken, each with the key
released before it. The browser tests replay the sequence. The order
matters: the canvas's column 0 keeps a trace of the frames before (see
toy_reference.py), so a state reached twice need not look the same twice.
"""
import time

import harness
from harness import toy_reference as ref
from harness import Session

TITLE = "QX : Undarel"
# (size, the states to take after the intro); each key is released before the next.
SIZES = [
    ((1024, 768), [("flat-0-dots", None), ("flat-1-dots", "Return"), ("flat-2-dots", "Return"),
                   ("flat-2-nodots", "space"), ("flat-0-nodots", "Return"), ("flat-1-nodots", "Return"),
                   ("flat-0-nodots", "apostrophe"), ("flat-0-dots", "space"), ("help-0-dots", "F1"),
                   ("flat-0-dots", "F1")]),
    # A width that is no multiple of 8: the window is wider than the screen and
    # centred on it, so the screen's left edge shows the canvas's column 3.
    ((1003, 701), [("flat-0-dots", None), ("help-0-dots", "F1"), ("flat-0-dots", "F1")]),
]


def poll(s, predicate, timeout, what):
    deadline = time.time() + timeout
    while True:
        img = s.screenshot()
        if predicate(img):
            return img
        if time.time() > deadline:
            raise harness.Timeout("no %s after %.1f s" % (what, timeout))
        time.sleep(0.03)


def steady(s, timeout, what):
    """Two screenshots in a row alike, some frame periods apart."""
    deadline = time.time() + timeout
    last = s.screenshot()
    while True:
        time.sleep(0.1)
        img = s.screenshot()
        if img.rgb == last.rgb:
            return img
        if time.time() > deadline:
            raise harness.Timeout("no steady %s after %.1f s" % (what, timeout))
        last = img


def take(build, width, height, states):
    """[(key, frame, Image)] in the order taken."""
    pic, logo, info, url = ref.intro_picture(width, height)
    probes = [(x, y) for (x, y) in list(pic)[::97] if 0 <= x < width and 0 <= y < height]

    def is_intro(img):
        return all(img.pixel(x, y) == pic[(x, y)] for x, y in probes) and img.pixel(5, 5) == (0, 0, 0)

    with Session(build, width, height) as s:
        p = s.start("undarel.exe")
        wid = s.wait_window(TITLE)
        sequence = [(None, "00-intro", poll(s, is_intro, 5, "intro"))]
        top = ref.row_colors(0, max(height // 32 - 1, 0))[0]
        poll(s, lambda img: img.pixel(5, 5) == top, 10, "waves")
        s.focus(wid)
        s.mouse_move(width - 4, height - 4)
        for n, (name, key) in enumerate(states, 1):
            if key:
                s.key(key)
            if name.startswith("flat") and width % 8 == 0:
                _, scheme, dots = name.split("-")
                expected = ref.flat_frame(width, height, int(scheme), dots == "dots")
                img = poll(s, lambda im: not ref.frame_mismatches(im, expected, limit=1), 5, name)
            else:
                # The field is flat and nothing moves it: two frames alike are
                # the state for good (each frame is a function of the one before).
                time.sleep(0.5)
                img = steady(s, 5, name)
            frame = "%02d-%s" % (n, name)
            sequence.append((key, frame, img))
        s.key("Escape")
        p.wait(10)
    return sequence

