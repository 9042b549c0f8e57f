"""The native program's keys, brush and ways out, as a person uses them:
keys act when released, the left button held pushes the strings up under
the pointer (a click shorter than a frame for one frame), and Esc, closing
the window and SIGTERM each end the program with 0 within a second, run
after run."""
import os
import signal
import time

from harness import native
from harness import toy_states

W, H = 1024, 768


def start_toy(s, build, args=()):
    p = native.start(s, build, args)
    wid = s.wait_window(native.TITLE)
    return p, wid


def settled(s, scheme, dots):
    return toy_states.settle(s, lambda im: toy_states.looks_like_scheme(im, scheme, dots)
                             and not toy_states._panel_dark(im), "scheme %d dots %s" % (scheme, dots))


def test_keys_act_on_release(s, build):
    p, wid = start_toy(s, build)
    toy_states.settle(s, toy_states.is_intro, "the intro")
    s.focus(wid)
    settled(s, 0, True)
    # (key, picture while held, picture after release); scheme, dots, help.
    steps = [("Return", (0, True, False), (1, True, False)),
             ("apostrophe", (1, True, False), (0, True, False)),
             ("space", (0, True, False), (0, False, False)),
             ("F1", (0, False, False), (0, False, True)),
             ("F1", (0, False, True), (0, False, False))]
    for key, held, released in steps:
        s.keydown(key)
        time.sleep(0.3)   # some ten frames
        img = s.screenshot()
        assert toy_states.looks_like_scheme(img, held[0], held[1]) and toy_states._panel_dark(img) == held[2], \
            "%s acted while held" % key
        s.keyup(key)
        toy_states.settle(s, lambda im: toy_states.looks_like_scheme(im, released[0], released[1])
                          and toy_states._panel_dark(im) == released[2], "the picture after %s" % key)
    s.keydown("Escape")
    time.sleep(0.3)
    assert p.running(), "Esc ended the program while held"
    s.keyup("Escape")
    assert p.wait(1.0) == 0


def red_rise(img, flat, box):
    """Mean rise of the red byte over the flat field in box: strings pushed up
    show the redder bands from below them."""
    total = n = 0
    for y in range(box[1], box[3] + 1, 3):
        for x in range(box[0], box[2] + 1, 3):
            total += img.pixel(x, y)[0] - flat.pixel(x, y)[0]
            n += 1
    return total / n


def test_left_button_pushes_the_strings(s, build):
    p, wid = start_toy(s, build)
    toy_states.settle(s, toy_states.is_intro, "the intro")
    s.focus(wid)
    flat = settled(s, 0, True)
    near, far = (432, 330, 592, 470), (32, 330, 192, 470)
    s.mouse_move(512, 400)
    s.mouse_down(1)
    time.sleep(1.0)
    img = s.screenshot(os.path.join(native.shots_dir(build), "linux-toy.png"))
    s.mouse_up(1)
    raised, aside = red_rise(img, flat, near), red_rise(img, flat, far)
    assert raised > 6 and raised > 3 * abs(aside), "red up by %.1f near the pointer, %.1f aside" % (raised, aside)
    s.key("Escape")
    assert p.wait(2) == 0


def test_a_click_within_one_frame_pushes_the_strings(s, build):
    """Pressed and released by one xdotool call, a fraction of a millisecond
    apart: both come in one pump of the window's events, between two frames,
    and the brush still pushes for one frame."""
    p, wid = start_toy(s, build)
    toy_states.settle(s, toy_states.is_intro, "the intro")
    s.focus(wid)
    flat = settled(s, 0, True)
    s.mouse_move(512, 400)
    s._xdotool("mousedown", 1, "mouseup", 1)
    time.sleep(0.3)
    img = s.screenshot()
    raised, aside = red_rise(img, flat, (432, 330, 592, 470)), red_rise(img, flat, (32, 330, 192, 470))
    assert raised > 1 and raised > 3 * abs(aside), "red up by %.2f near the click, %.2f aside" % (raised, aside)
    s.key("Escape")
    assert p.wait(2) == 0


def _push(s, build, released=(), held=None):
    """A fresh toy on a flat field: keys released (and one held down), then the
    brush held 0.4 s at the centre; the red rise near the pointer (within 4
    columns) and in a ring 16 to 23 columns aside, over the flat field."""
    p, wid = start_toy(s, build)
    toy_states.settle(s, toy_states.is_intro, "the intro")
    s.focus(wid)
    flat = settled(s, 0, True)
    for k in released:
        s.key(k)
    if held:
        s.keydown(held)
    time.sleep(0.2)
    s.mouse_move(512, 400)
    s.mouse_down(1)
    time.sleep(0.4)
    s.mouse_up(1)
    img = s.screenshot()
    if held:
        s.keyup(held)
    s.key("Escape")
    assert p.wait(2) == 0
    return red_rise(img, flat, (480, 360, 544, 440)), red_rise(img, flat, (640, 360, 700, 440))


def test_brush_keys_act_on_release(s, build):
    near, ring = {}, {}
    for name, released, held in (("17, 0.75", (), None), ("7", ("1",), None), ("25", ("4",), None),
                                  ("25 held", (), "4"), ("0.25", ("7",), None)):
        near[name], ring[name] = _push(s, build, released, held)
    print("  red rise near / in the ring: " + ", ".join("%s %.1f / %.1f" % (k, near[k], ring[k]) for k in near))
    # Radius 25 columns reaches the ring, 17 barely, 7 not at all.
    assert ring["25"] > 2 * ring["17, 0.75"] > 4 * ring["7"], ring
    # A key held down does nothing yet.
    assert ring["25 held"] < 0.6 * ring["25"], ring
    # Force 0.25 pushes a third as hard as 0.75 (and 2.0 is capped by the brush's top speed).
    assert near["0.25"] < 0.7 * near["17, 0.75"], near


def _way_out(s, build, how, args=()):
    p, wid = start_toy(s, build, args)
    toy_states.settle(native.WindowView(s, wid), lambda im: toy_states.looks_like_scheme(im, 0, True),
                      "the waves", timeout=10)
    host = None
    if how == "close":
        host = native.Host(s, build)
    began = time.time()
    if how == "Esc":
        s.focus(wid)
        s.key("Escape")
    elif how == "close":
        host.ask("close %d" % wid)
    else:
        os.kill(p.pid, signal.SIGTERM)
    code = p.wait(5)
    took = time.time() - began
    if host:
        host.close()
    assert code == 0, "%s: exit code %d" % (how, code)
    assert took < 1.0, "%s: took %.2f s" % (how, took)
    s.wait_no_window(native.TITLE, 1)
    return took


def test_every_way_out_ends_with_0_within_a_second(s, build):
    times = {}
    for how in ("Esc", "close", "SIGTERM"):
        for args in ((), ("--window", "640x480")):
            for _ in range(2):
                times.setdefault(how, []).append(_way_out(s, build, how, args))
    print("  exits: " + "; ".join("%s %s" % (k, ", ".join("%.2f" % t for t in v)) for k, v in times.items()))


def test_window_resize_restarts_the_toy_at_the_new_size(s, build):
    p, wid = start_toy(s, build, ("--window", "640x480"))
    assert s.geometry(wid)[2:] == (640, 480)
    view = native.WindowView(s, wid)
    toy_states.settle(view, lambda im: toy_states.looks_like_scheme(im, 0, True), "the waves", timeout=10)
    s._xdotool("windowsize", "--sync", wid, 800, 560)  # still inside the screen, where it was centred
    top = toy_states.ref.row_colors(0, 560 // 32 - 1)[0]

    def new_size_waves():
        img = view.screenshot()
        if (img.width, img.height) != (800, 560):
            return None
        return img if img.pixel(795, 5) == top and img.pixel(5, 555) != (0, 0, 0) else None

    img = native.wait_for(new_size_waves, 10, "waves across 800 x 560")
    # The strings follow the new height: the first string's rest line is at
    # 560 - 16 * 32 = 48, where its dots are.
    assert any(min(img.pixel(x, 48)) > 240 for x in range(12, 20)), "no dots on the first string"
    s.key("Escape")
    assert p.wait(2) == 0


def shared(test):
    def run(build):
        with native.session(build, W, H) as s:
            test(s, build)
    run.__name__ = test.__name__
    return run


if __name__ == "__main__":
    native.main([shared(t) for t in (test_keys_act_on_release, test_brush_keys_act_on_release,
                                     test_left_button_pushes_the_strings,
                                     test_a_click_within_one_frame_pushes_the_strings,
                                     test_every_way_out_ends_with_0_within_a_second,
                                     test_window_resize_restarts_the_toy_at_the_new_size)])
