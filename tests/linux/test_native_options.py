"""The native program's options a person sees: --fps draws the frame rate in
the lower left corner of the window (SDL's and a foreign X window alike), and
--add-to-xscreensaver puts the hack in a fresh user's XScreenSaver list, where
the daemon runs it and xscreensaver-settings lists it, and
--remove-from-xscreensaver takes it out to the byte."""
import os
import signal
import time

from harness import native
from harness.nobody import Nobody

# The box of the frame rate: 4 toy pixels from the corner, the font's height
# and 2 pixels of padding above and below it.
CORNER = (4, 40, 100)  # (margin, box height at most, box width at most)


def corner_box(img, x, y, w, h):
    """(black pixels, bright pixels) within the lower left corner's box area
    of the window at (x, y, w, h) on the screenshot."""
    margin, high, wide = CORNER
    black = bright = 0
    for py in range(y + h - margin - high, y + h - margin):
        for px in range(x + margin, x + margin + wide):
            p = img.pixel(px, py)
            black += p == (0, 0, 0)
            bright += min(p) >= 160
    return black, bright


def test_fps_shows_the_frame_rate_in_the_corner(build):
    with native.session(build) as s:
        host = native.Host(s, build)
        try:
            wid = host.create(400, 300)
            shots = native.shots_dir(build)
            cases = [("window-id", ["-window-id", "0x%x" % wid], None),
                     ("window", ["--window", "480x320"], native.TITLE)]
            for name, args, title in cases:
                p = native.start(s, build, args + ["--seed", "5", "--fps", "--auto"])
                if title:
                    view = native.WindowView(s, s.wait_window(title))
                    geometry = lambda: s.geometry(view.wid)
                else:
                    geometry = lambda: (0, 0, 400, 300)

                def shown():
                    img = s.screenshot()
                    black, bright = corner_box(img, *geometry())
                    # A black box with white text: neither the waves nor the intro's black alone.
                    return img if black > 400 and bright > 30 else None

                img = native.wait_for(shown, 20, "the frame rate in the corner (%s)" % name)
                x, y, w, h = geometry()
                native.crop(img, x, y, w, h).save_png(os.path.join(shots, "linux-fps-%s.png" % name))
                # The rest of the window is the toy's: its waves move around the box.
                time.sleep(0.5)
                later = s.screenshot()
                assert native.crop(later, x, y, w, h // 2).rgb != native.crop(img, x, y, w, h // 2).rgb, \
                    "nothing moves beside the frame rate (%s)" % name
                os.kill(p.pid, signal.SIGTERM)
                assert p.wait(10) == 0
        finally:
            host.close()


def _read(path):
    with open(path, "rb") as f:
        return f.read()


SYSTEM_DEFAULTS = "/etc/X11/app-defaults/XScreenSaver"


def _system_list():
    """The lines of the system's *programs: list, as bytes, its key without the star."""
    lines = _read(SYSTEM_DEFAULTS).split(b"\n")
    first = next(i for i, l in enumerate(lines) if l.startswith(b"*programs:"))
    last = next(i for i in range(first + 1, len(lines)) if not lines[i].endswith(b"\\"))
    return [lines[first][1:]] + lines[first + 1:last + 1]


def test_add_to_a_fresh_users_xscreensaver(build):
    """As nobody (Debian's daemon runs no hacks as root), with an empty home:
    the addition makes ~/.xscreensaver from the system's list with the hack
    first, a second changes nothing, the daemon runs hack number 1 and it is
    this one, xscreensaver-settings lists it (screenshot), and the removal
    takes the line out, leaving a file as it was before an addition."""
    with Nobody() as x:
        hack = x.install(native.program(build))  # the undarel on nobody's PATH
        x.extra = ["PATH=" + x.work + ":/usr/bin:/bin"]
        settings_file = os.path.join(x.home, ".xscreensaver")

        def run(*args):
            return x.run(list(args), timeout=20)

        r = run("undarel", "--add-to-xscreensaver")
        assert r.returncode == 0 and "made" in r.stdout, (r.returncode, r.stdout, r.stderr)
        made = _read(settings_file)
        lines = made.split(b"\n")
        start = lines.index(next(l for l in lines if l.startswith(b"programs:")))
        assert lines[start + 1].strip().startswith(b"undarel --root"), lines[start + 1]
        system = _system_list()
        assert lines[start:start + 1] + lines[start + 2:start + 1 + len(system)] == system, \
            "the system's list is not there as it is"
        assert all(l.startswith(b"#") or not l for l in lines[:start])
        stat = os.stat(settings_file)
        r = run("undarel", "--add-to-xscreensaver")
        assert r.returncode == 0 and "already" in r.stdout, (r.returncode, r.stdout, r.stderr)
        assert _read(settings_file) == made
        assert os.stat(settings_file).st_ino == stat.st_ino, "written anew although nothing changed"

        x.start_daemon()
        # The first of the list is this hack.
        assert run("xscreensaver-command", "-select", "1").returncode == 0
        native.wait_for(lambda: x.running(hack), 15, "the hack run as the list's first")
        assert x.command("-deactivate").returncode == 0
        native.wait_for(lambda: not x.running(hack), 10, "the hack's end")

        blank = x.screenshot()
        x.spawn(["xscreensaver-settings"])
        native.wait_for(lambda: x.screenshot().rgb != blank.rgb, 20, "the settings window")
        time.sleep(3)  # its list and preview filled in
        x.screenshot(os.path.join(native.shots_dir(build), "linux-xscreensaver-settings.png"))

        r = run("undarel", "--remove-from-xscreensaver")
        assert r.returncode == 0 and "removed" in r.stdout, (r.returncode, r.stdout, r.stderr)
        removed = _read(settings_file)
        assert b"undarel --root" not in removed
        assert removed.split(b"\n") == lines[:start + 1] + lines[start + 2:]
        # An existing file: added and removed, it is the same to the byte.
        r = run("undarel", "--add-to-xscreensaver")
        assert r.returncode == 0 and "added" in r.stdout, (r.returncode, r.stdout, r.stderr)
        assert _read(settings_file) == made
        assert run("undarel", "--remove-from-xscreensaver").returncode == 0
        assert _read(settings_file) == removed
    assert not x.running(hack), "a hack was left running"


if __name__ == "__main__":
    native.main([test_fps_shows_the_frame_rate_in_the_corner, test_add_to_a_fresh_users_xscreensaver])
