"""The screen-saver preview: the picture centred in the preview box at its own
size, black around it, and the screen saver's process ending with 0 when its
box goes away.

Wine 8 shows nothing that a process paints into a child window of another
process's window, so the picture is looked at in boxes that fill the screen:
the screen is made the box's size and the desktop window is the parent. The
real preview box, a window of another process, is checked for the size of the
preview window and for the end of the screen saver when the box is destroyed.
"""
import os

import harness
from harness import toy_reference
from harness import Session

SHOW_MS = 1000


def run_host(s, boxes, show_ms=SHOW_MS):
    """Starts the preview host on the given boxes; returns it and its report path."""
    report = harness.temp_path(".txt")
    args = [s.wine_path(report), s.wine_path(os.path.join(s.build_dir, "undarel.scr")), str(show_ms)] + boxes
    return s.start("preview_host.exe", args), report


def check_ended(report, i):
    r = harness.wait_report(report, "exit_%d" % i, timeout=SHOW_MS / 1000 + 15)
    assert r["exit_%d" % i] == "0", "exit code %s" % r["exit_%d" % i]
    assert int(r["exit_ms_%d" % i]) <= 1000, "ended %s ms after its box" % r["exit_ms_%d" % i]


def test_picture_centred_on_black(build):
    _, _, picture = toy_reference.read_bmp8(os.path.join(toy_reference.RESOURCES, "previewscr.bmp"))
    shots = os.path.join(build, "screenshots")
    os.makedirs(shots, exist_ok=True)
    # Box size, and where the 152 x 112 picture's top-left corner lands.
    for (w, h), at in (((152, 112), (0, 0)), ((100, 80), (-26, -16)), ((200, 150), (24, 19))):
        with Session(build, width=w, height=h) as s:
            host, report = run_host(s, ["desktop"])
            try:
                r = harness.wait_report(report, "ready_0", timeout=30)
                assert (r["child_width_0"], r["child_height_0"]) == (str(w), str(h)), r
                img = s.screenshot(os.path.join(shots, "preview-%dx%d.png" % (w, h)))
                if (w, h) == (152, 112):
                    img.save_png(os.path.join(shots, "preview.png"))
                bad = []
                for y in range(h):
                    for x in range(w):
                        px, py = x - at[0], y - at[1]
                        want = picture[py][px] if 0 <= px < 152 and 0 <= py < 112 else (0, 0, 0)
                        if img.pixel(x, y) != want:
                            bad.append((x, y, img.pixel(x, y), want))
                assert not bad, "%dx%d box: %d pixels differ, first %r" % (w, h, len(bad), bad[:5])
                check_ended(report, 0)
                assert host.wait(20) == 0
            finally:
                if os.path.exists(report):
                    os.unlink(report)


def test_preview_fills_its_box_and_ends_with_it(build):
    with Session(build) as s:
        host, report = run_host(s, ["152x112", "100x80"])
        try:
            for i, (w, h) in enumerate(((152, 112), (100, 80))):
                r = harness.wait_report(report, "ready_%d" % i, timeout=30)
                assert r["child_%d" % i] == "1", "no preview window in the %dx%d box" % (w, h)
                assert (r["child_width_%d" % i], r["child_height_%d" % i]) == (str(w), str(h)), r
                check_ended(report, i)
            assert host.wait(20) == 0
        finally:
            if os.path.exists(report):
                os.unlink(report)


def screen_savers(s):
    """Linux pids of the screen saver's processes under the session's prefix."""
    found = []
    for pid in os.listdir("/proc"):
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                if b"undarel.scr" not in f.read():
                    continue
            with open("/proc/%s/environ" % pid, "rb") as f:
                if ("WINEPREFIX=%s" % s.prefix).encode() in f.read().split(b"\0"):
                    found.append(int(pid))
        except OSError:
            pass
    return found


def test_preview_ends_when_its_box_owner_is_killed(build):
    """The box's process killed (kill -9) leaves no WM_DESTROY for the
    preview: it still ends, within a second."""
    import signal
    import time
    with Session(build) as s:
        host, report = run_host(s, ["152x112"], show_ms=60000)
        try:
            harness.wait_report(report, "ready_0", timeout=30)
            assert screen_savers(s), "no screen saver running"
            os.kill(host.pid, signal.SIGKILL)  # the host alone, not its process group
            host.wait(5)
            killed = time.time()
            left = harness.wait_for(lambda: not screen_savers(s) and [time.time() - killed], 5,
                                    "end of the preview once its box's owner was killed")[0]
            assert left <= 1.0, "ended %.2f s after its box's owner" % left
            print("  ended %.2f s after its box's owner was killed" % left)
        finally:
            for pid in screen_savers(s):
                os.kill(pid, signal.SIGKILL)
            if os.path.exists(report):
                os.unlink(report)


if __name__ == "__main__":
    harness.main([test_picture_centred_on_black, test_preview_fills_its_box_and_ends_with_it,
                  test_preview_ends_when_its_box_owner_is_killed])
