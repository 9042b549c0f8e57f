"""The native program as xscreensaver-settings runs it in its preview pane
(-root beside -window-id, in any order and spelling) and on screens of other
depths than 24: each picture read back as the server's own pixel values and
compared with the 24-bit picture converted by the rules of the window's
pixels (565 and 555 keep each channel's top bits; 30-bit gives a channel v
the value 4v + 3, 0 for 0), directly and under the real XScreenSaver daemon."""
import os
import re
import struct
import tempfile
import types

from harness import native, toy_states
import harness
import test_native_hack as hack
from harness.nobody import Nobody

W, H = 320, 240


def dump(host, path, wid=None):
    w, h = map(int, host.ask("dump " + path + (" %d" % wid if wid else "")).split())
    with open(path, "rb") as f:
        data = f.read()
    os.remove(path)
    return w, h, struct.unpack("<%dI" % (w * h), data)


def box(pixels, width, w, h):
    return [pixels[y * width + x] for y in range(h) for x in range(w)]


def settled(host, w, h, what, timeout=15, wid=None):
    """The screen's (or window wid's) top-left w x h pixels once two dumps in
    a row agree and they are no longer the intro's black or the host window's grey."""
    path = tempfile.mktemp(suffix=".bin")
    last = [None]

    def ready():
        width, _, pixels = dump(host, path, wid)
        got = box(pixels, width, w, h)
        corner = got[2 * w + 2] & 0xFFFFFF
        if got == last[0] and corner not in (0,) and len(set(got)) > 8:
            return got
        last[0] = got
        return None
    return native.wait_for(ready, timeout, what, step=0.2)


CONVERT = {
    24: lambda r, g, b: r << 16 | g << 8 | b,
    16: lambda r, g, b: (r >> 3) << 11 | (g >> 2) << 5 | b >> 3,
    15: lambda r, g, b: (r >> 3) << 10 | (g >> 3) << 5 | b >> 3,
    30: lambda r, g, b: sum((v and 4 * v + 3) << s for v, s in ((r, 20), (g, 10), (b, 0))),
}


def converted(reference, depth):
    f = CONVERT[depth]
    return [f(v >> 16 & 255, v >> 8 & 255, v & 255) for v in reference]


def first_difference(got, expected, w):
    for i, (a, b) in enumerate(zip(got, expected)):
        if a != b:
            return "%d pixels differ, first at (%d, %d): 0x%x, not 0x%x" % (
                sum(x != y for x, y in zip(got, expected)), i % w, i // w, a, b)
    return None


def reference_frame(build):
    """The field at rest without the autopilot in a W x H window of a 24-bit screen."""
    with native.session(build, 640, 480) as s:
        host = native.Host(s, build)
        try:
            wid = host.create(W, H)
            native.start(s, build, ["-window-id", str(wid), "--no-auto"])
            return settled(host, W, H, "the -window-id picture")
        finally:
            host.close()


PREVIEW = [
    ["--root", "--window-id", "{id}"],
    ["--root", "--no-auto", "--window-id", "{id}"],
    ["--window-id", "{id}", "--root"],
    ["-window-id", "{id}", "--no-auto", "-root"],
    ["-root", "-window-id", "{id}"],
]


def test_preview_invocations_draw_into_the_window(build):
    """Those without --no-auto show the moving field; so each also runs once
    with --no-auto appended, to compare with the -window-id picture at rest."""
    reference = reference_frame(build)
    failures = []
    with native.session(build, 640, 480) as s:
        for args in PREVIEW:
            host = native.Host(s, build)
            try:
                wid = host.create(W, H)
                argv = [a.format(id="0x%x" % wid) for a in args]
                if "--no-auto" not in argv:
                    p = native.start(s, build, argv)
                    hack.waves_in(s, (0, 0, W, H), "waves for %s" % " ".join(args))
                    p.kill()
                    argv = argv + ["--no-auto"]
                p = native.start(s, build, argv)
                got = settled(host, W, H, "the picture of %s" % " ".join(argv))
                wrong = first_difference(got, reference, W)
                if wrong:
                    failures.append("%s: %s" % (" ".join(argv), wrong))
                p.kill()
            finally:
                host.close()
    assert not failures, "\n".join(failures)


def depths():
    """16 and 15, and 30 where this X server offers it."""
    try:
        with harness.Session(tempfile.gettempdir(), 64, 64, 30, wine=False):
            return [16, 15, 30]
    except Exception:
        return [16, 15]


def test_other_depths_show_the_converted_picture(build):
    reference = reference_frame(build)
    failures = []
    for depth in depths():
        with harness.Session(build, W, H, depth, wine=False) as s:
            for args in (["-window-id", "{id}", "--no-auto"], ["--root", "--no-auto"]):
                host = native.Host(s, build)
                try:
                    wid = host.create(W, H) if "{id}" in args else 0
                    p = native.start(s, build, [a.format(id=str(wid)) for a in args])
                    got = settled(host, W, H, "the picture at depth %d" % depth)
                    wrong = first_difference(got, converted(reference, depth), W)
                    if wrong:
                        failures.append("depth %d, %s: %s" % (depth, " ".join(args), wrong))
                    p.kill()
                finally:
                    host.close()
    assert not failures, "\n".join(failures)


def test_a_32_bit_window_gets_opaque_pixels(build):
    """A window with alpha (an ARGB visual, as compositors offer): the
    picture's colours with alpha 255, since the bands' alpha bytes are 0 and
    no opacity."""
    reference = reference_frame(build)
    with native.session(build, 640, 480) as s:
        host = native.Host(s, build)
        try:
            wid = int(host.ask("create32 %d %d" % (W, H)))
            native.start(s, build, ["-window-id", str(wid), "--no-auto"])
            got = settled(host, W, H, "the picture in the 32-bit window", wid=wid)
        finally:
            host.close()
    wrong = first_difference(got, [0xFF000000 | v for v in reference], W)
    assert not wrong, wrong


def test_a_palette_window_is_refused_in_one_line(build):
    import subprocess
    with harness.Session(build, W, H, 8, wine=False) as s:
        r = subprocess.run([native.program(build), "--root"], env=dict(os.environ, DISPLAY=s.display),
                           capture_output=True, text=True, timeout=10)
    lines = r.stderr.strip().splitlines()
    assert r.returncode == 2 and len(lines) == 1 and "not true colour" in lines[0], (r.returncode, r.stderr)


def channels(value, depth):
    """A pixel value of the server at this depth as 8-bit red, green, blue."""
    if depth == 30:
        return (value >> 22 & 255, value >> 12 & 255, value >> 2 & 255)
    if depth == 16:
        return ((value >> 11 & 31) << 3, (value >> 5 & 63) << 2, (value & 31) << 3)
    if depth == 15:
        return ((value >> 10 & 31) << 3, (value >> 5 & 31) << 3, (value & 31) << 3)
    return (value >> 16 & 255, value >> 8 & 255, value & 255)


VISUAL = re.compile(r"\b(StaticGray|GrayScale|StaticColor|PseudoColor|TrueColor|DirectColor)\b")
SCREEN_W, SCREEN_H = 640, 480
# Each mode and the part of the screen it draws: the window centred, the
# screen, the host's window at the top left.
MODES = [
    (["--window", "%dx%d" % (W, H)], ((SCREEN_W - W) // 2, (SCREEN_H - H) // 2, W, H)),
    ([], (0, 0, SCREEN_W, SCREEN_H)),
    (["--root"], (0, 0, SCREEN_W, SCREEN_H)),
    (["-window-id", "{id}"], (0, 0, W, H)),
]


def draws_or_names(s, host, build, depth, args, box):
    """None when the mode draws the toy's stripes into its box (at the four
    corners, within the depth's rounding) or ends naming the screen's depth
    and visual in one line; else what it did."""
    x, y, w, h = box
    stripes = toy_states.ref.row_colors(0, max(h // 32 - 1, 0))
    corners = [(x + 2, y + 2), (x + w - 3, y + 2), (x + 2, y + h - 3), (x + w - 3, y + h - 3)]
    path = tempfile.mktemp(suffix=".bin")
    log = tempfile.mktemp(suffix=".txt")
    p = native.start(s, build, args + ["--no-auto"], stderr=log)
    try:
        def drawn():
            if not p.running():
                return "ended"
            width, _, pixels = dump(host, path)
            seen = [channels(pixels[cy * width + cx], depth) for cx, cy in corners]
            return all(any(max(abs(a - b) for a, b in zip(c, st)) <= 8 for st in stripes) for c in seen) and "drawn"
        try:
            what = native.wait_for(drawn, 15, "a picture or an end")
        except Exception:
            return "neither drew nor ended"
        if what == "drawn":
            return None
        p.wait(5)
        with open(log, errors="replace") as f:
            lines = f.read().strip().splitlines()
        if len(lines) == 1 and ("depth %d" % depth) in lines[0] and VISUAL.search(lines[0]):
            return "named"
        return "ended with %r" % lines
    finally:
        p.kill()
        os.unlink(log)


def test_every_mode_draws_or_names_the_screen(build):
    """On 30-, 16- and 8-bit screens each mode draws, or ends with one line
    naming the screen's depth and visual: on the 30- and 16-bit ones (which
    offer true-colour visuals) every mode draws."""
    failures = []
    for depth in [d for d in (30, 16, 8) if d != 30 or 30 in depths()]:
        with harness.Session(build, SCREEN_W, SCREEN_H, depth, wine=False) as s:
            for args, box in MODES:
                host = native.Host(s, build)
                try:
                    wid = host.create(W, H) if "{id}" in args else 0
                    argv = [a.format(id=str(wid)) for a in args]
                    got = draws_or_names(s, host, build, depth, argv, box)
                    if got and (depth != 8 or got != "named"):
                        failures.append("depth %d, %s: %s" % (depth, " ".join(argv) or "full screen", got))
                    print("  depth %d, %s: %s" % (depth, " ".join(argv) or "full screen", got or "drawn"))
                finally:
                    host.close()
    assert not failures, "\n".join(failures)


def test_a_30_bit_screen_window_is_opaque(build):
    """On a 30-bit screen the window takes a 32-bit visual, whose top byte a
    compositor reads as alpha: every pixel of the window has it at 255."""
    if 30 not in depths():
        return
    path = tempfile.mktemp(suffix=".bin")
    with harness.Session(build, SCREEN_W, SCREEN_H, 30, wine=False) as s:
        host = native.Host(s, build)
        try:
            p = native.start(s, build, ["--window", "%dx%d" % (W, H), "--no-auto"])
            wid = int(s.wait_window(native.TITLE))
            got = settled(host, W, H, "the picture in the window", wid=wid)
            assert p.running()
        finally:
            host.close()
    alpha = {v >> 24 for v in got}
    assert alpha == {255}, "alpha bytes %r" % sorted(alpha)[:4]



def daemon(build, depth, args):
    """Debian's XScreenSaver daemon as nobody (it refuses to run hacks as
    root) on an X server of its own at the given depth, with a HOME whose
    settings list this hack alone; -> (Nobody, the hack's path)."""
    x = Nobody(width=W, height=H, depth=depth)
    try:
        path = x.install(native.program(build))
        with open(os.path.join(x.home, ".xscreensaver"), "w") as f:
            f.write("timeout: 0:30:00\nlock: False\nfade: False\nunfade: False\nsplash: False\n"
                    "dpmsEnabled: False\nmode: one\nselected: 0\n"
                    "programs: \"Undarel\" %s %s \\n\n" % (path, " ".join(args)))
        x.start_daemon()
    except BaseException:
        x.close()
        raise
    return x, path


def test_other_depths_under_the_daemon(build):
    reference = reference_frame(build)
    failures = []
    for depth in (16, 15):
        d, path = daemon(build, depth, ["--root", "--no-auto"])
        try:
            host = native.Host(types.SimpleNamespace(display=d.display), build)
            try:
                assert d.command("-activate").returncode == 0
                got = settled(host, W, H, "the hack under the daemon at depth %d" % depth, timeout=20)
                assert d.running(path), "no hack process"
                wrong = first_difference(got, converted(reference, depth), W)
                if wrong:
                    failures.append("depth %d under the daemon: %s" % (depth, wrong))
            finally:
                host.close()
        finally:
            d.close()
    assert not failures, "\n".join(failures)


if __name__ == "__main__":
    native.main([test_preview_invocations_draw_into_the_window, test_other_depths_show_the_converted_picture,
                 test_other_depths_under_the_daemon, test_a_32_bit_window_gets_opaque_pixels,
                 test_a_palette_window_is_refused_in_one_line, test_every_mode_draws_or_names_the_screen,
                 test_a_30_bit_screen_window_is_opaque])
