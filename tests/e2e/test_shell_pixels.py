"""What reaches the screen: the probe's test pattern pixel for pixel, the frame
rate, and the repaint from the back buffer after the window was covered."""
import os
import time

import harness

PROBE = "undarel_probe.exe"
TITLE = "QX : Undarel"
W, H = 1024, 768

# The per-byte blend rules, applied to each of blue, green, red and alpha.
def rule(mode, d, s, a):
    if mode == 2:
        return (d * (256 - a) + s * a) // 256
    if mode == 3:
        return min(d + s, 255)
    if mode == 4:
        return max(d - s, 0)
    if mode == 5:
        return d * s // 256
    if mode == 6:
        return (d + s + 1) // 2
    if mode == 7:
        t = (d + s + 1) // 2
        return (t + s + 1) // 2
    if mode == 8:
        t = (d + s + 1) // 2
        return (t + d + 1) // 2
    if mode == 9:
        return max(d, s)
    if mode == 10:
        return 255 - (255 - d) * (255 - s) // 256
    return s


class Scene:
    """A canvas of W x H pixels, each [b, g, r, a], with the two primitives."""

    def __init__(self):
        self.px = [[[0, 0, 0, 0] for _ in range(W)] for _ in range(H)]

    def combine(self, x, y, argb, mode):
        s = [argb & 255, argb >> 8 & 255, argb >> 16 & 255, argb >> 24 & 255]
        p = self.px[y][x]
        for i in range(4):
            p[i] = rule(mode, p[i], s[i], s[3])

    def fill(self, l, t, r, b, argb, mode):
        l, t, r, b = max(l, 0), max(t, 0), min(r, W - 1), min(b, H - 1)
        for y in range(t, b + 1):
            for x in range(l, r + 1):
                self.combine(x, y, argb, mode)

    def blit(self, l, t, r, b, src, src_pitch, mode):
        if mode == 10:
            mode = 1  # the blit has no screen mode
        pitch = r - l + 1 if src_pitch == -1 else src_pitch
        for y in range(max(t, 0), min(b, H - 1) + 1):
            for x in range(max(l, 0), min(r, W - 1) + 1):
                self.combine(x, y, src[(y - t) * pitch + (x - l)], mode)

    def rgb(self):
        return bytes(c for row in self.px for p in row for c in (p[2], p[1], p[0]))


def expected_pattern():
    src = [(x * 4) << 24 | (y * 4) << 16 | ((x + y) * 2) << 8 | (255 - x * 4)
           for y in range(64) for x in range(64)]
    s = Scene()
    mx, my = W - 1, H - 1
    s.fill(0, 0, mx, my, 0xFF204060, 1)
    colors = [0xFFC08040, 0x80F0A010, 0xFF3090E0, 0xFF102030, 0xFF7890A0,
              0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF505050, 0xFF808080]
    for m in range(1, 11):
        x = (m - 1) * 100 + 10
        s.fill(x, 10, x + 89, 109, colors[m - 1], m)
        s.blit(x, 130, x + 63, 193, src, -1, m)
        s.fill(x + 20, 220, x + 20, 319, colors[m - 1], m)
        s.fill(x + 30, 220, x + 32, 319, colors[m - 1], m)
    s.fill(-20, 340, 50, 380, 0xFF405060, 3)
    s.fill(mx - 40, my - 40, mx + 40, my + 40, 0xFF00FFFF, 1)
    s.blit(-10, 400, 53, 463, src, -1, 1)
    s.blit(mx - 31, my - 31, mx + 32, my + 32, src, -1, 2)
    s.blit(300, 400, 331, 431, src[16:], 64, 6)
    return s.rgb()


def differences(img, expected, limit=8):
    out = []
    for i in range(0, len(expected), 3):
        if img.rgb[i:i + 3] != expected[i:i + 3]:
            p = i // 3
            out.append("(%d, %d) is %s, expected %s" % (p % W, p // W, tuple(img.rgb[i:i + 3]),
                                                        tuple(expected[i:i + 3])))
            if len(out) >= limit:
                break
    return out


def start(s, routine):
    report = harness.temp_path(".txt")
    p = s.start(PROBE, [], env={"UNDAREL_PROBE": routine, "UNDAREL_PROBE_REPORT": s.wine_path(report)})
    wid = s.wait_window(TITLE)
    return p, wid, report


def finish(s, p, wid):
    s.focus(wid)
    s.key("Escape")
    assert p.wait(10) == 0


def test_the_pattern_reaches_the_screen_exactly(s):
    expected = expected_pattern()
    p, wid, report = start(s, "pattern")
    harness.wait_report(report, "pattern_drawn")
    time.sleep(0.3)
    img = s.screenshot(os.path.join(s.build_dir, "e2e-shell-pattern.png"))
    assert (img.width, img.height) == (W, H)
    diff = differences(img, expected)
    assert not diff, "pixels differ: " + "; ".join(diff)
    finish(s, p, wid)


def test_frames_are_held_to_thirty_or_twenty_five_per_second(s):
    report = harness.temp_path(".txt")
    p = s.start(PROBE, [], env={"UNDAREL_PROBE": "fps", "UNDAREL_PROBE_REPORT": s.wine_path(report)})
    assert p.wait(30) == 0
    r = harness.read_report(report)
    target, fps = int(r["target_fps"]), float(r["fps"])
    print("  target %d, measured %.2f frames/s over %s ms (vblank %s, counter %s)"
          % (target, fps, r["elapsed_ms"], r["use_vblank"], r["use_counter"]))
    assert target in (30, 25), r
    assert abs(fps - target) <= 1.0, r


def test_covering_and_uncovering_repaints_from_the_back_buffer(s):
    expected = expected_pattern()
    # "still" presents once and then never again: only WM_PAINT can restore it.
    p, wid, report = start(s, "still")
    harness.wait_report(report, "pattern_drawn")
    time.sleep(0.3)
    assert not differences(s.screenshot(), expected, 1)
    cover = s.spawn(["xmessage", "-geometry", "600x400+200+150", "-bg", "white", "cover"])
    deadline = time.time() + 10
    while time.time() < deadline:
        covered = s.screenshot()
        if covered.pixel(500, 350) != tuple(expected[(350 * W + 500) * 3:(350 * W + 500) * 3 + 3]):
            break
        time.sleep(0.1)
    else:
        raise AssertionError("the covering window never showed")
    cover.kill()
    deadline = time.time() + 5
    while True:
        time.sleep(0.2)
        diff = differences(s.screenshot(), expected)
        if not diff or time.time() > deadline:
            break
    assert not diff, "not repainted: " + "; ".join(diff)
    finish(s, p, wid)


if __name__ == "__main__":
    harness.main(shared_session=True, tests=[
        test_the_pattern_reaches_the_screen_exactly,
        test_frames_are_held_to_thirty_or_twenty_five_per_second,
        test_covering_and_uncovering_repaints_from_the_back_buffer,
    ])
