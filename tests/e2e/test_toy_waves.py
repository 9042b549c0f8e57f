"""The wave toy end to end at 1024 x 768: the intro, the flat field pixel for
pixel as the rules give it, the colour schemes, the dots, the help panel, the
brush and Esc. Screenshots go to <build>/screenshots/."""
import os
import time

import harness
from harness import toy_reference as ref
from harness import Session

TITLE = "QX : Undarel"
PANEL = (408, 259, 615, 508)     # the help panel, inclusive
TEXT = (434, 284, 590, 483)      # its text block
PANEL_RADIUS = 20


def shots_dir(build):
    d = os.path.join(build, "screenshots")
    os.makedirs(d, exist_ok=True)
    return d


def poll(s, predicate, timeout, what):
    """Screenshots until predicate(img) holds; returns (img, time seen)."""
    deadline = time.time() + timeout
    while True:
        img = s.screenshot()
        seen = time.time()
        if predicate(img):
            return img, seen
        if seen > deadline:
            raise harness.Timeout("no %s after %.1f s" % (what, timeout))
        time.sleep(0.03)


def first_sight(s, predicate, since, timeout, what):
    """Screenshots until predicate(img) holds. Returns the image, when the
    screenshot that showed it began and ended, and a time before which the
    picture cannot have appeared: `since`, or the start of the last screenshot
    that did not show it."""
    earliest = since
    deadline = time.time() + timeout
    while True:
        began = time.time()
        img = s.screenshot()
        seen = time.time()
        if predicate(img):
            return img, began, seen, earliest
        earliest = began
        if seen > deadline:
            raise harness.Timeout("no %s after %.1f s" % (what, timeout))
        time.sleep(0.03)


_intro = None


def intro():
    global _intro
    if _intro is None:
        _intro = ref.intro_picture()
    return _intro


def looks_like_intro(img):
    pic, logo, info, url = intro()
    probes = [(logo[0] + dx, logo[1] + dy) for dx in range(0, 655, 37) for dy in range(0, 214, 23)]
    probes += [(info[0] + dx, info[1] + 6) for dx in range(0, 152, 9)]
    return all(img.pixel(x, y) == pic.get((x, y), (0, 0, 0)) for x, y in probes) and img.pixel(5, 5) == (0, 0, 0)


def top_band(scheme):
    return ref.row_colors(scheme, 23)[0]


def looks_like_waves(img, scheme=0):
    return img.pixel(5, 5) == top_band(scheme) and img.pixel(1000, 20) == top_band(scheme)


_frames = {}


def flat(scheme, dots):
    if (scheme, dots) not in _frames:
        _frames[(scheme, dots)] = ref.flat_frame(1024, 768, scheme, dots)
    return _frames[(scheme, dots)]


def settle_on_flat(s, scheme, dots, timeout=4.0):
    """Waits for a frame that matches the flat field exactly; returns it."""
    expected = flat(scheme, dots)
    last = []

    def matches(img):
        last[:] = ref.frame_mismatches(img, expected)
        return not last

    try:
        img, _ = poll(s, matches, timeout, "flat field (scheme %d, dots %s)" % (scheme, dots))
    except harness.Timeout:
        raise AssertionError("scheme %d dots %s: pixels outside the rules, first %r" % (scheme, dots, last[:5]))
    return img


def start_toy(s):
    p = s.start("undarel.exe")
    wid = s.wait_window(TITLE)
    return p, wid, time.time()


def test_intro_appears_at_once_and_stays_a_second(build):
    # A screenshot shows the screen at some moment of its call. The intro is
    # painted after the program starts and after the last screenshot that did
    # not show it began, and stays a second from then; a screenshot that ends
    # before that second is over must still show it. Under load the program
    # may start so slowly that no screenshot can prove it: try again then.
    # (The whole second is checked on the fake clock in the unit tests.)
    for attempt in range(3):
        with Session(build) as s:
            launched = time.time()
            p, wid, shown = start_toy(s)
            img, began, seen, painted_after = first_sight(s, looks_like_intro, launched, 5, "intro")
            time.sleep(max(0.0, painted_after + 0.5 - time.time()))
            later = s.screenshot()
            proven = time.time() < painted_after + 1.0
            # The first screenshot to show it began within a second of the window.
            assert began - shown < 1.0, "intro %.2f s after the window" % (began - shown)
            if proven:
                assert looks_like_intro(later), "the intro went within a second"
            img.save_png(os.path.join(shots_dir(build), "intro.png"))
            pic, logo, info, url = intro()
            assert logo[1:4:2] == (277, 490) and info[1:4:2] == (743, 755) and url[1] == 506
            bad = [(x, y, img.pixel(x, y)) for y in range(768) for x in range(1024)
                   if img.pixel(x, y) != pic.get((x, y), (0, 0, 0))]
            assert not bad, "%d intro pixels differ, first %r" % (len(bad), bad[:5])
            poll(s, looks_like_waves, 10, "waves")
            s.focus(wid)
            s.key("Escape")
            assert p.wait(10) == 0
        if proven:
            return
        print("  the machine was too slow to time the intro (attempt %d); again" % (attempt + 1))
    print("  the intro's second could not be timed on this machine; its picture was checked")


def test_flat_field_schemes_dots_and_help(build):
    with Session(build) as s:
        p, wid, _ = start_toy(s)
        poll(s, looks_like_waves, 10, "waves")
        s.focus(wid)
        s.mouse_move(1020, 760)
        img = settle_on_flat(s, 0, True)
        img.save_png(os.path.join(shots_dir(build), "toy-flat.png"))
        s.key("Return")
        settle_on_flat(s, 1, True)
        s.key("space")
        settle_on_flat(s, 1, False)
        s.key("apostrophe")  # one scheme back: Enter then quote returns to the first
        settle_on_flat(s, 0, False)
        s.key("space")
        settle_on_flat(s, 0, True)
        # Enter three times comes back; each press waits for its frame, as
        # releases within one frame count once.
        for scheme in (1, 2, 0):
            s.key("Return")
            settle_on_flat(s, scheme, True)

        s.key("F1")
        expected = flat(0, True)
        img, _ = poll(s, lambda im: ref.frame_mismatches(im, expected, limit=1) != [], 4, "help panel")
        img = s.screenshot(os.path.join(shots_dir(build), "help-flat.png"))
        check_help_panel(img, expected)
        s.key("F1")
        settle_on_flat(s, 0, True)
        s.key("Escape")
        assert p.wait(10) == 0
        s.wait_no_window(TITLE)


def check_help_panel(img, expected):
    # Outside the panel's box the frame is untouched.
    left, top, right, bottom = PANEL
    bad = [m for box in ((0, 0, 1023, top - 1), (0, bottom + 1, 1023, 767), (0, top, left - 1, bottom),
                         (right + 1, top, 1023, bottom))
           for m in ref.frame_mismatches(img, expected, box)]
    assert not bad, "help panel: pixels outside it changed, first %r" % bad[:5]
    # Fully inside, away from the corners, it multiplies the frame by 0x32:
    # d * 50 / 256 per colour byte; the text adds the font's greys 48 and 112.
    wrong = []
    for y in range(top + 1, bottom):
        for x in range(left + 1, right):
            if (x < left + PANEL_RADIUS or x > right - PANEL_RADIUS) and \
               (y < top + PANEL_RADIUS or y > bottom - PANEL_RADIUS):
                continue
            allowed = expected[y][1 if x % 8 == 0 else 2]
            under = tuple(min(a) * 50 // 256 for a in allowed)
            got = img.pixel(x, y)
            added = set(g - u for g, u in zip(got, under))
            inside_text = TEXT[0] <= x <= TEXT[2] and TEXT[1] <= y <= TEXT[3]
            if added != {0} and not (inside_text and len(added) == 1 and added.pop() in (48, 112)):
                wrong.append((x, y, got, under))
    assert not wrong, "help panel: %d pixels off, first %r" % (len(wrong), wrong[:5])


def test_brush_raises_the_strings_around_the_pointer(build):
    with Session(build) as s:
        p, wid, _ = start_toy(s)
        poll(s, looks_like_waves, 10, "waves")
        s.focus(wid)
        expected = flat(0, True)
        settle_on_flat(s, 0, True)
        # The gradient runs from azure at the top to orange at the bottom (red
        # grows by about 11 a band), so strings pushed up show redder bands
        # around the pointer than far from it, where the field barely moved.
        near, far = (432, 330, 592, 470), (32, 330, 192, 470)

        def mean_red(img, box):
            xs = range(box[0], box[2] + 1, 3)
            ys = range(box[1], box[3] + 1, 3)
            return sum(img.pixel(x, y)[0] for x in xs for y in ys) / (len(xs) * len(ys))

        flat_red = sum(min(expected[y][2][0]) for y in range(near[1], near[3] + 1, 3)) / \
            len(range(near[1], near[3] + 1, 3))
        s.mouse_move(512, 400)
        s.mouse_down(1)
        time.sleep(1.0)
        img = s.screenshot(os.path.join(shots_dir(build), "toy.png"))
        s.mouse_up(1)
        raised, aside = mean_red(img, near) - flat_red, mean_red(img, far) - flat_red
        assert raised > 6 and raised > 3 * abs(aside), \
            "red around the pointer up by %.1f, far from it by %.1f" % (raised, aside)
        s.key("F1")
        time.sleep(0.3)
        s.screenshot(os.path.join(shots_dir(build), "help.png"))
        s.key("Escape")
        assert p.wait(10) == 0


if __name__ == "__main__":
    harness.main([test_intro_appears_at_once_and_stays_a_second, test_flat_field_schemes_dots_and_help,
                  test_brush_raises_the_strings_around_the_pointer])
