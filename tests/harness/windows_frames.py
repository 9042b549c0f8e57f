"""The Windows program's frames under Wine, the reference of the browser tests.

    python3 windows_frames.py <windows build dir> <output dir>

Writes <output dir>/<width>x<height>/ for each screen size: the intro, then the
flat field in every scheme with the dots on and off (reached by the keys and
held until the frame equals the flat field of the rules, so the state is the
same whatever the timing) and the help panel, as NN-<state>.png in the order
taken, and sequence.json listing them with the key released before each. The
browser tests replay the sequence and compare pixel for pixel. The order
matters: the canvas's column 0 keeps a trace of the frames before (see
toy_reference.py), so a state reached twice need not look the same twice.
"""
import json
import os
import sys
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


def take(build, width, height, states, out):
    os.makedirs(out, exist_ok=True)
    pic, logo, info, url = ref.intro_picture(width, height)
    probes = [(x, y) for (x, y) in list(pic)[::97] if 0 <= x < width and 0 <= y < height]

    def is_intro(img):
        return all(img.pixel(x, y) == pic[(x, y)] for x, y in probes) and img.pixel(5, 5) == (0, 0, 0)

    with Session(build, width, height) as s:
        p = s.start("undarel.exe")
        wid = s.wait_window(TITLE)
        poll(s, is_intro, 5, "intro").save_png(os.path.join(out, "00-intro.png"))
        sequence = [{"key": None, "frame": "00-intro"}]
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
            img.save_png(os.path.join(out, frame + ".png"))
            sequence.append({"key": key, "frame": frame})
        with open(os.path.join(out, "sequence.json"), "w") as f:
            json.dump(sequence, f, indent=1)
        s.key("Escape")
        p.wait(10)


def main():
    build, out = sys.argv[1], sys.argv[2]
    for (width, height), states in SIZES:
        take(build, width, height, states, os.path.join(out, "%dx%d" % (width, height)))


if __name__ == "__main__":
    main()
