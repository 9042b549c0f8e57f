"""Drives a running toy through the pictures that do not depend on timing and
screenshots each once it has settled: the intro, the flat field in every
colour scheme with the dots on and off, and the help panel over it. The same
walk serves the Windows program under Wine and the native program, so that
their pictures can be compared pixel for pixel.

A picture has settled when two screenshots in a row are equal: the only pixels
of the flat field that carry over from frame to frame (column 0 below the top
band, see toy_reference) change every frame until they reach their fixed point.
"""
import time

import harness
from harness import toy_reference as ref

# The walk: (name, keys pressed before it, scheme, dots, help shown).
WALK = [
    ("flat-0-dots", (), 0, True, False),
    ("flat-0-plain", ("space",), 0, False, False),
    ("flat-1-plain", ("Return",), 1, False, False),
    ("flat-1-dots", ("space",), 1, True, False),
    ("flat-2-dots", ("Return",), 2, True, False),
    ("flat-2-plain", ("space",), 2, False, False),
    ("flat-0-plain-again", ("Return",), 0, False, False),
    ("help", ("space", "F1"), 0, True, True),
]


def _rows(height):
    return max(height // 32 - 1, 0)


def looks_like_scheme(img, scheme, dots):
    """The top band in the scheme's first colour, and the first string's dot
    at x = 8 there or not, as the rules give them."""
    top = ref.row_colors(scheme, _rows(img.height))[0]
    if img.pixel(5, 5) != top or img.pixel(img.width - 5, 20) != top:
        return False
    rest = img.height - _rows(img.height) * 32          # the first string's rest line
    # (x = 16 of the canvas, which starts left of the screen when the
    # screen's width is no multiple of 8)
    dot_seen = any(min(img.pixel(x, rest)) > 240 for x in range(12, 20))
    return dot_seen == dots


def settle(s, predicate, what, timeout=8.0):
    """Screenshots until predicate holds for two equal screenshots in a row."""
    deadline = time.time() + timeout
    last = None
    while True:
        img = s.screenshot()
        if predicate(img):
            if last is not None and img.rgb == last.rgb:
                return img
            last = img
        else:
            last = None
        if time.time() > deadline:
            raise harness.Timeout("%s did not settle within %.1f s" % (what, timeout))
        time.sleep(0.02)


def is_intro(img):
    # Black at the top-left corner, where the waves' top band would show, and
    # something drawn in the middle (the logo).
    cx, cy = img.width // 2, img.height // 2
    return img.pixel(5, 5) == (0, 0, 0) and any(
        img.pixel(cx + dx, cy) != (0, 0, 0) for dx in range(-200, 200, 5))


def walk(s, wid, on_picture=None):
    """Runs the walk on a toy whose window is up; returns {name: Image}.
    on_picture(name, img) is called as each picture settles."""
    pictures = {}
    pictures["intro"] = settle(s, is_intro, "the intro", timeout=5)
    if on_picture:
        on_picture("intro", pictures["intro"])
    walk_after_intro(s, wid, pictures, on_picture)
    return pictures


def walk_after_intro(s, wid, pictures, on_picture=None):
    """The walk's pictures after the intro, added to pictures."""
    s.focus(wid)
    s.mouse_move(s.width - 2, s.height - 2)  # out of the way; no button is pressed
    for name, keys, scheme, dots, help_on in WALK:
        for k in keys:
            s.key(k)
        if help_on:
            pred = lambda im: looks_like_scheme(im, scheme, dots) and \
                im.pixel(im.width // 2, im.height // 2) != (0, 0, 0) and _panel_dark(im)
        else:
            pred = lambda im, sc=scheme, d=dots: looks_like_scheme(im, sc, d) and not _panel_dark(im)
        pictures[name] = settle(s, pred, name)
        if on_picture:
            on_picture(name, pictures[name])


def _panel_dark(img):
    # The help panel multiplies what lies under it by 0x32: its centre row,
    # away from the text, is far darker than the stripes ever are.
    x, y = img.width // 2 - 90, img.height // 2 - 110
    return sum(img.pixel(x, y)) < 150


def differences(a, b, limit=5):
    """(count, first few (x, y, a, b)) of the pixels where two screenshots differ."""
    if (a.width, a.height) != (b.width, b.height):
        return -1, [("size", (a.width, a.height), (b.width, b.height))]
    if a.rgb == b.rgb:
        return 0, []
    bad = []
    count = 0
    for i in range(0, len(a.rgb), 3):
        if a.rgb[i:i + 3] != b.rgb[i:i + 3]:
            count += 1
            if len(bad) < limit:
                p = i // 3
                bad.append((p % a.width, p // a.width, tuple(a.rgb[i:i + 3]), tuple(b.rgb[i:i + 3])))
    return count, bad
