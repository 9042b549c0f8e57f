"""The native program as an XScreenSaver hack and on bad input: drawing into
a window another program made (at its size, following its resizes, ending
when it goes), under the real XScreenSaver daemon, and a one-line message
with exit code 2 (1 without a display) for whatever it cannot use."""
import os
import subprocess
import tempfile
import time

from harness import native
from harness import toy_states
from harness.nobody import Nobody


def top_band(height):
    return toy_states.ref.row_colors(0, max(height // 32 - 1, 0))[0]


def waves_in(s, box, what, timeout=10):
    """Waits for the toy's waves filling box (x, y, w, h) of the screen: the
    stripes' colours at its four corners (never the black of the intro, nor
    the grey of the host window left undrawn), the top band in the middle of
    its top row unless a pushed string covers it."""
    x, y, w, h = box
    corners = [(x + 2, y + 2), (x + w - 3, y + 2), (x + 2, y + h - 3), (x + w - 3, y + h - 3)]
    stripes = set(toy_states.ref.row_colors(0, max(h // 32 - 1, 0)))

    def seen():
        img = s.screenshot()
        if any(img.pixel(*c) in ((0, 0, 0), (128, 128, 128)) for c in corners):
            return None
        return img if any(img.pixel(cx, y + 2) in stripes for cx in range(x + 2, x + w - 2, 7)) else None

    return native.wait_for(seen, timeout, what)


def test_window_id_follows_the_window(build):
    with native.session(build) as s:
        host = native.Host(s, build)
        try:
            wid = host.create(400, 300)
            p = native.start(s, build, ["-window-id", "0x%x" % wid, "--seed", "5"])
            first = waves_in(s, (0, 0, 400, 300), "waves in the 400 x 300 window")
            first.save_png(os.path.join(native.shots_dir(build), "linux-window-id.png"))
            # The autopilot is on by default here: the field moves.
            time.sleep(0.5)
            assert s.screenshot().rgb != first.rgb, "nothing moves in the window"
            host.ask("resize 600 350")
            waves_in(s, (0, 0, 600, 350), "waves in the window resized to 600 x 350")
            host.ask("destroy")
            began = time.time()
            assert p.wait(5) == 0
            assert time.time() - began < 1.0, "ended %.2f s after its window" % (time.time() - began)
        finally:
            host.close()


def test_a_window_wider_than_the_largest_canvas(build):
    """A foreign window's size is capped as --window's is: the toy draws the
    first 16384 columns of a window 16896 wide and leaves the rest as it was.
    (The screen is read as the server holds it: wider than ImageMagick reads.)"""
    import struct
    w, h = 16896, 96
    top = toy_states.ref.row_colors(0, max(h // 32 - 1, 0))[0]
    path = tempfile.mktemp(suffix=".bin")
    with native.session(build, w, h) as s:
        host = native.Host(s, build)
        try:
            wid = host.create(w, h)
            p = native.start(s, build, ["-window-id", str(wid), "--no-auto"])

            def row():
                host.ask("dump " + path)
                with open(path, "rb") as f:
                    f.seek(2 * w * 4)
                    pixels = struct.unpack("<%dI" % w, f.read(w * 4))
                os.remove(path)
                rgb = [(v >> 16 & 255, v >> 8 & 255, v & 255) for v in pixels]
                return rgb if rgb[16380] == top else None
            got = native.wait_for(row, 20, "the top band in the window's column 16380")
            assert p.running()
            beyond = set(got[16384:])
            assert beyond == {(128, 128, 128)}, "past column 16384: %r" % sorted(beyond)[:4]
        finally:
            host.close()


def test_under_the_xscreensaver_daemon(build):
    """Debian's daemon refuses to run hacks as root, so it runs as nobody,
    with a HOME of its own holding a settings file that lists this hack alone,
    on an X server of its own."""
    with Nobody(width=800, height=600) as x:
        hack = x.install(native.program(build))
        with open(os.path.join(x.home, ".xscreensaver"), "w") as f:
            f.write("timeout: 0:30:00\nlock: False\nfade: False\nunfade: False\nsplash: False\n"
                    "dpmsEnabled: False\nmode: one\nselected: 0\n"
                    "programs: \"Undarel\" %s --root --seed 3 \\n\n" % hack)
        x.start_daemon()
        assert x.command("-activate").returncode == 0
        top = top_band(600)
        first = native.wait_for(lambda: (lambda im: im if im.pixel(5, 5) == top and im.pixel(795, 5) == top
                                         else None)(x.screenshot()), 15, "the toy under the daemon")
        first.save_png(os.path.join(native.shots_dir(build), "linux-xscreensaver.png"))
        time.sleep(0.5)
        second = x.screenshot()
        assert second.rgb != first.rgb, "the autopilot moved nothing"
        assert x.running(hack), "no hack process"
        assert x.command("-deactivate").returncode == 0
        native.wait_for(lambda: not x.running(hack), 5, "the hack's end")


# (arguments, environment, exit code, words the message holds)
BAD_INPUT = [
    (["--frobnicate"], {}, 2, "unknown option"),
    (["/s"], {}, 2, "unknown option"),
    (["--window"], {}, 2, "WIDTHxHEIGHT"),
    (["--window", "640"], {}, 2, "WIDTHxHEIGHT"),
    (["--window", "0x480"], {}, 2, "WIDTHxHEIGHT"),
    (["--window", "640x480x3"], {}, 2, "WIDTHxHEIGHT"),
    (["--window", "99999x480"], {}, 2, "WIDTHxHEIGHT"),
    (["--window", "-640x480"], {}, 2, "WIDTHxHEIGHT"),
    (["-window-id"], {}, 2, "window id"),
    (["-window-id", "pane"], {}, 2, "window id"),
    (["-window-id", "0"], {}, 2, "window id"),
    (["-window-id", "0x1fffff0"], {}, 2, "not a window"),
    (["--window-id", "12"], {}, 2, "not a window"),
    (["--seed", "x"], {}, 2, "--seed"),
    # Echoed with its control bytes escaped: one line, nothing for the terminal.
    (["--window", "a\nb"], {}, 2, "'a\\nb'"),
    (["--\x1b[2J\x1b]0;title\x07"], {}, 2, "'--\\x1b[2J\\x1b]0;title\\x07'"),
    (["-window-id", "\t0x400001"], {}, 2, "'\\t0x400001'"),
    (["--window", "640x480", "-root"], {}, 2, "exclude"),
    (["-window-id", "0x400001", "--window", "640x480"], {}, 2, "exclude"),
    ([], {"XSCREENSAVER_WINDOW": "nonsense"}, 2, "XSCREENSAVER_WINDOW"),
    (["--root"], {"XSCREENSAVER_WINDOW": "0x1fffff0"}, 2, "not a window"),
    ([], {"DISPLAY": ""}, 1, "DISPLAY is not set"),
    (["--window", "640x480"], {"DISPLAY": ":999"}, 1, 'display ":999"'),
    (["-window-id", "0x400001"], {"DISPLAY": "bogus"}, 1, 'display "bogus"'),
]


def test_bad_input_gets_one_line_and_exit_code(build):
    failures = []
    with native.session(build) as s:
        for args, extra, code, words in BAD_INPUT:
            env = dict(os.environ, DISPLAY=s.display)
            env.pop("XSCREENSAVER_WINDOW", None)
            env.update(extra)
            try:
                r = subprocess.run([native.program(build)] + args, env=env, capture_output=True, text=True,
                                   timeout=10)
            except subprocess.TimeoutExpired:
                failures.append("%r: still running after 10 s" % args)
                continue
            lines = r.stderr.strip().splitlines()
            if r.returncode != code or len(lines) != 1 or words not in lines[0] or \
                    not lines[0].startswith("undarel: ") or any(ord(c) < 32 or ord(c) == 127 for c in lines[0]):
                failures.append("%r %r: exit %d, stderr %r" % (args, extra, r.returncode, r.stderr))
        r = subprocess.run([native.program(build), "--help"], capture_output=True, text=True, timeout=10)
        if r.returncode != 0 or "--window WxH" not in r.stdout or "-window-id" not in r.stdout:
            failures.append("--help: exit %d, %r" % (r.returncode, r.stdout))
        r = subprocess.run([native.program(build), "--version"], capture_output=True, text=True, timeout=10)
        if r.returncode != 0 or not r.stdout.startswith("undarel ") or len(r.stdout.splitlines()) != 1:
            failures.append("--version: exit %d, %r" % (r.returncode, r.stdout))
    assert not failures, "\n".join(failures)


if __name__ == "__main__":
    native.main([test_bad_input_gets_one_line_and_exit_code, test_window_id_follows_the_window,
                 test_a_window_wider_than_the_largest_canvas, test_under_the_xscreensaver_daemon])
