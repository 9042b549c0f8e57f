#!/usr/bin/env python3
"""Writes the hand-made seeds of the fuzz corpora (fuzz/corpus/<target>/seed-*):
the drawing calls that the program itself makes (a wave band, the dots, the
help panel and its text, the brush) and the edge cases of each primitive,
encoded as the fuzz targets read their input (fuzz/fuzz_support.h)."""
import math
import os
import struct
import sys

WIDTHS = [8, 16, 24, 64, 136, 4104]
HEIGHTS = [1, 2, 5, 17, 48, 70]


class Seed:
    def __init__(self):
        self.data = bytearray()

    def byte(self, v):
        self.data.append(v & 255)
        return self

    def u16(self, v):
        self.data += struct.pack("<H", v & 0xFFFF)
        return self

    def u32(self, v):
        self.data += struct.pack("<I", v & 0xFFFFFFFF)
        return self

    def int(self, lo, v):  # FuzzReader::Int(lo, hi) reading v
        return self.u32(v - lo)

    def raw_float(self, f):
        self.data += struct.pack("<f", f)
        return self

    def coord(self, extent, c):  # FuzzReader::Coord(extent, false)
        whole = math.floor(c + 0.5)
        frac = int(round((c + 0.5 - whole) * 256))
        if frac == 256:
            whole, frac = whole + 1, 0
        if -24 <= whole <= extent + 24:
            return self.byte(0).int(-24, whole).byte(frac)
        return self.byte(7).u16(int(math.floor(c))).byte(int((c - math.floor(c)) * 256))

    def position(self, extent, v):  # FuzzReader::Position(extent)
        if -40 <= v <= extent + 40:
            return self.byte(0).int(-40, v)
        return self.byte(7).u32(v)

    def mode(self, m):
        return self.byte(m) if 0 <= m < 12 else self.byte(240).u32(m)

    def canvas(self, w, h, viewport=None, base=0xFF102030, vary=0x00FFFFFF):
        self.byte(WIDTHS.index(w) + 6 * HEIGHTS.index(h))
        if viewport is None:
            self.byte(0)
        else:
            self.byte(1)
            for v in viewport:
                self.int(-3, v)
        return self.u32(base).u32(vary)


def view_extent(w, h, viewport):
    if viewport is None:
        return w - 1, h - 1
    l, t, r, b = viewport
    l, r = max(0, min(l, r)), min(w - 1, max(l, r))
    t, b = max(0, min(t, b)), min(h - 1, max(t, b))
    return r - l, b - t


def path_seeds():
    seeds = {}
    # A wave band as the toy draws it, on a viewport narrower than the canvas.
    for name, (w, h, vp) in {"band": (136, 70, None), "band-narrow": (136, 70, (5, 3, 120, 60)),
                             "band-wide": (4104, 5, None)}.items():
        mx, my = view_extent(w, h, vp)
        s = Seed().canvas(w, h, vp).byte(1)
        for c in range(mx // 8 + 2):
            s.byte(0 if c == 0 else 1).coord(mx, 8 * c).coord(my, 20 + 6 * math.sin(c / 2.0))
        s.byte(1).coord(mx, 8 * (mx // 8 + 1)).coord(my, my + 200)
        s.byte(1).coord(mx, 0).coord(my, my + 200)
        s.byte(7).u32(0xFF9B6400).mode(1)
        seeds[name] = s
    # Two overlapping triangles (even-odd), a star, a zigzag, and wild points.
    s = Seed().canvas(64, 48).byte(1)
    for pts in [[(2, 2), (60, 5), (30, 45)], [(5, 40), (62, 30), (20, 0)]]:
        for i, (x, y) in enumerate(pts):
            s.byte(0 if i == 0 else 1).coord(63, x).coord(47, y)
        s.byte(6)
    s.byte(7).u32(0x80FF8000).mode(2)
    seeds["even-odd"] = s
    s = Seed().canvas(64, 48).byte(1).byte(5).byte(9).byte(3).coord(63, 32).coord(47, 24).coord(8, 40)
    seeds["star"] = s.byte(7).u32(0xFFFFFFFF).mode(10)
    s = Seed().canvas(136, 70).byte(1).byte(0).coord(135, -3).coord(69, 10).byte(4).u16(3000)
    seeds["zigzag"] = s.coord(135, -3).coord(69, 10).coord(8, 1.3).coord(69, 40).byte(7).u32(0xFF00FF00).mode(3)
    s = Seed().canvas(64, 48).byte(0)
    for x, y in [(10.0, 10.0), (float("nan"), 3.0), (1e30, -1e30), (float("inf"), 5.0), (40.0, 40.0)]:
        s.byte(1).raw_float(x).raw_float(y)
    seeds["wild"] = s.byte(7).u32(0xFF0000FF).mode(4)
    for m in range(12):
        s = Seed().canvas(24, 17).byte(1).byte(0).coord(23, -1.5).coord(16, -1.5)
        s.byte(1).coord(23, 24.7).coord(16, 3.25).byte(1).coord(23, 6.5).coord(16, 17.9)
        seeds["mode-%d" % m] = s.byte(7).u32(0x7F3060C0).mode(m)
    return seeds


def disc_seeds():
    seeds = {}
    s = Seed().canvas(64, 48)
    for cx, cy, r in [(10, 10, 0.5), (20, 10, 0.501), (30, 10, 0.6), (40, 10, 1.0), (50, 10, 1.5), (32, 30, 10.0)]:
        s.position(63, cx).position(47, cy).byte(1).int(0, int(round(r * 100))).u32(0xFFFFFFFF).mode(1)
    seeds["sizes"] = s
    s = Seed().canvas(64, 48, (4, 4, 50, 40))
    for cx, cy in [(-3, 20), (48, -2), (30, 40), (-9, -9), (55, 45)]:
        s.position(46, cx).position(36, cy).byte(1).int(0, 800).u32(0x80FF4020).mode(2)
    seeds["clipped"] = s
    for m in [1, 2, 3, 4, 5, 6, 10, 11]:
        s = Seed().canvas(136, 70)
        for i, r in enumerate([0.7, 1.2, 2.5, 7.0, 31.0]):
            s.position(135, 10 + 25 * i).position(69, 35).byte(1).int(0, int(r * 100)).u32(0xC0A0B0FF).mode(m)
        seeds["mode-%d" % m] = s
    s = Seed().canvas(136, 70)
    for r in [-1.0, float("nan"), float("inf"), 1e9, 65535.9]:
        s.position(135, 60).position(69, 30).byte(3).raw_float(r).u32(0xFF00FF00).mode(3)
    seeds["wild"] = s
    return seeds


def rounded_rect_seeds():
    seeds = {}
    # The help panel, scaled to the canvas: radius 20, BLEND_MUL.
    s = Seed().canvas(136, 70).byte(1).byte(1)
    s.coord(135, 10).coord(69, 5).coord(135, 125).coord(69, 64).byte(0).int(0, 20 * 64)
    seeds["panel"] = s.u32(0xFF323232).mode(5)
    for name, radius in {"radius-0": 0, "radius-3": 3 * 64, "radius-huge": 90 * 64}.items():
        s = Seed().canvas(64, 48).byte(1).byte(1)
        s.coord(63, 4.5).coord(47, 3.25).coord(63, 58).coord(47, 40).byte(0).int(0, radius)
        seeds[name] = s.u32(0xA0FFC000).mode(2)
    s = Seed().canvas(64, 48).byte(1).byte(0).coord(63, 1).coord(47, 1).coord(63, 60).coord(47, 10)
    s.coord(63, 30).coord(47, 45).coord(63, -50).coord(47, -50).coord(63, -10).coord(47, -10)
    seeds["pending-culled"] = s.byte(0).int(0, 5 * 64).u32(0xFFFFFFFF).mode(1)
    s = Seed().canvas(64, 48).byte(0).byte(1)
    for v in [2.0, 3.0, 50.0, 40.0]:
        s.raw_float(v)
    seeds["wild-radius"] = s.byte(2).raw_float(float("nan")).u32(0xFFFFFFFF).mode(1)
    return seeds


def rect_seeds():
    seeds = {}
    s = Seed().canvas(64, 48, (3, 2, 40, 30))
    for l, t, r, b, m in [(0, 0, 0, 0, 1), (-10, -10, 47, 38, 5), (5, 5, 4, 9, 1), (7, 3, 7, 20, 3)]:
        s.byte(0).position(37, l).position(28, t).position(37, r).position(28, b).u32(0xFF787878).mode(m)
    seeds["fills"] = s
    s = Seed().canvas(136, 70)
    for l, t, pitch in [(-3, -2, 0), (130, 60, 1), (10, 10, 2)]:
        s.byte(1).position(135, l).position(69, t).position(135, l + 9).position(69, t + 9).mode(1)
        s.byte(pitch)
        if pitch == 2:
            s.byte(6)
        s.u32(0x12345678)
    seeds["blits"] = s
    for m in range(12):
        s = Seed().canvas(24, 17)
        s.byte(0).position(23, 1).position(16, 1).position(23, 22).position(16, 15).u32(0x80C06030).mode(m)
        s.byte(1).position(23, -2).position(16, 3).position(23, 20).position(16, 14).mode(m).byte(0).u32(0x9abcdef0)
        seeds["mode-%d" % m] = s
    return seeds


def viewport_seeds():
    seeds = {}
    for name, corners in {"whole": (-1, 5, 6, 7), "reversed": (10, 20, 5, 2), "beyond": (-5, -5, 200, 3),
                          "outside": (70, 5, 80, 9), "point": (7, 7, 7, 7)}.items():
        s = Seed().canvas(64, 48).byte(0x55)  # every corner of the first kind
        for k, v in enumerate(corners):
            s.int(-3, v)
        seeds[name] = s.u32(0xFF00FF00).mode(1)
    return seeds


HELP = ("Conrol Keys:\n\n\nQutes, Enter - change Color\n\nSpace - set On/Off Dots\n" + "." * 79 +
        "\n\n1, 2, 3, 4 - set Brush Size\n\n7, 8, 9, 0 - set Brush Force\n" + "." * 79 +
        "\n\nF1 - hide/show Help\n\nEsc - Exit\n" + "." * 79 + "\n\n\nAnd... - Mouse Click & Motion")


def font_seeds():
    seeds = {}

    def font(w, h, cell_w=8, cell_h=10, ragged=None):
        s = Seed().canvas(w, h).byte(cell_w).byte(cell_h)
        if ragged is None:
            s.byte(1)
        else:
            s.byte(0).int(-3, ragged)
        return s.u32(0xFF707070).u32(0x2468ACE1)

    # The help block centred as the toy draws it (flags 163), on the widest canvas.
    s = font(4104, 5).int(-2, 0).int(-2, 1).position(4103, 0).position(4, 0).byte(1)
    seeds["help"] = s.data + HELP.encode("cp1251") + b"\0" + b"AB\nC"
    s = font(136, 70).int(-2, 0).int(-2, 1).position(135, 3).position(69, 3).byte(4)
    seeds["centred-lines"] = s.data + bytes(range(1, 256)) + b"\0" + b"\n" * 300
    s = font(64, 48, 3, 1, ragged=-2).int(-2, 2).int(-2, -2).position(63, -5).position(47, 40).byte(250)
    seeds["ragged"] = s.u32(0x2A3).data + b"\xc0\xe0\xa8\xb8 \r\n\t" + b"\0" + b"x" * 40
    s = font(24, 17, 0, 0).int(-2, 0).int(-2, 1).position(23, 0).position(16, 0).byte(0)
    seeds["no-font"] = s.data + b"text\0"
    return seeds


def brush_seeds():
    seeds = {}
    for name, (shape, x, y, radius) in {"centre": (3 + 4 * 3, 160, 85, 17), "left-edge": (3 + 4 * 3, 3, 85, 25),
                                        "above": (2 + 4 * 2, 60, -40, 7), "narrow": (0x10 | 3 + 4 * 3, 10, 10, 11)}.items():
        s = Seed().byte(shape)
        if shape & 0x10:
            s.int(0, 20).int(0, 15).int(0, 300).int(0, 160)
        s.int(-8, 3).byte(1).u32(0xFF009BFF).u32(0xFFFF9B00).byte(0)
        for _ in range(4):
            s.position(319, x).position(169, y).byte(0).int(-2, radius)
        seeds[name] = s
    # Reproducers of two old findings: the int range's ends overflowed the
    # brush's index arithmetic (a radius of 2^31 - 1, a pointer at -2^31 + 1).
    s = Seed().byte(15).int(-8, 3).byte(1).u32(0xFF009BFF).u32(0xFFFF9B00).byte(0xA5)
    seeds["finding-huge-radius"] = s.position(319, 100).position(169, 100).byte(0).byte(1).int(2**31 - 3, 2**31 - 1)
    s = Seed().byte(15).int(-8, 3).byte(1).u32(0xFF009BFF).u32(0xFFFF9B00).byte(0)
    seeds["finding-far-pointer"] = s.position(319, 100).position(169, -2**31 + 1).byte(0).int(-2, 5)
    return seeds


def image_seeds():
    """The program's images and the test images (cut to the fuzzer's 4096
    bytes), and small files of the neighbouring kinds: other bit depths,
    every RLE8 code, a core header, a transparent GIF."""
    here = os.path.dirname(os.path.abspath(__file__))
    seeds = {}
    for name in ["infoscr.bmp", "urlscr.bmp", "previewscr.bmp", "loadscr.png", "type_en_ru.gif",
                 "test/twin.bmp", "test/twin.png", "test/alpha.png"]:
        with open(os.path.join(here, "..", "resources", name), "rb") as f:
            seeds[name.replace("/", "-")] = f.read()[:4096]

    def bmp(w, h, bits, compression, table, data, header=40):
        pal = b"".join(struct.pack("<I", c) for c in table) if header == 40 else \
            b"".join(struct.pack("<I", c)[:3] for c in table)
        if header == 40:
            info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, bits, compression, len(data), 0, 0, len(table), 0)
        else:
            info = struct.pack("<IHHHH", 12, w, h, 1, bits)
        offset = 14 + len(info) + len(pal)
        return struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset) + info + pal + bytes(data)

    table = [0x102030, 0xA0B0C0, 0x0000FF, 0xFFEE00]
    seeds["1bit.bmp"] = bmp(3, 2, 1, 0, table[:2], [0xA0, 0, 0, 0, 0x60, 0, 0, 0])
    seeds["4bit-top-down.bmp"] = bmp(3, -2, 4, 0, table[:3], [0x12, 0, 0, 0, 0x21, 0x30, 0, 0])
    seeds["rle8.bmp"] = bmp(5, 3, 8, 1, table, [3, 1, 0, 3, 2, 3, 2, 0, 0, 0, 0, 2, 2, 1, 2, 3, 0, 1])
    seeds["24bit.bmp"] = bmp(2, 2, 24, 0, [], range(1, 17))
    seeds["32bit.bmp"] = bmp(2, 1, 32, 0, [], [1, 2, 3, 0, 4, 5, 6, 0x80])
    seeds["core.bmp"] = bmp(2, 1, 8, 0, table, [1, 2, 0, 0], header=12)
    gif = b"GIF89a" + struct.pack("<HH", 2, 1) + bytes([0x81, 0, 0]) + bytes([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12])
    seeds["transparent.gif"] = gif + bytes([0x21, 0xF9, 4, 1, 0, 0, 1, 0, 0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0,
                                             2, 2, 0x44, 0x0A, 0, 0x3B])
    return seeds


def options_seeds():
    """fuzz_options: a first byte (1: the first piece is $XSCREENSAVER_WINDOW),
    then pieces cut at zero bytes; the whole rest is also the settings file."""
    def args(*pieces, window=None):
        return bytes([1 if window is not None else 0]) + b"\0".join(
            ([window] if window is not None else []) + list(pieces))
    seeds = {
        "window.args": args(b"--window", b"640x480", b"--seed", b"4294967295", b"--fps"),
        "hack.args": args(b"--root", b"--no-auto", b"--scale=2", window=b"0x600008"),
        "preview.args": args(b"-root", b"-window-id", b"017", b"-fps"),
        "controls.args": args(b"--window", b"a\nb\x1b[2J\xc2\x9b\xe2\x82"),
        "blank.args": args(b"-window-id", b"\t0x400001", window=b" 12"),
        "lists.args": args(b"--add-to-xscreensaver", b"--remove-from-xscreensaver", b"--help", b"--version"),
    }
    user = (b"# XScreenSaver Preferences File\n\ntimeout:\t0:10:00\n"
            b"programs:\t\t\t\t\t\t\t      \\\n"
            b"\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
            b"- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
            b"  \"Qix (solid)\" \tqix --root --solid\t    \\\n\t\t--size 200\t    \\n\\\n"
            b"\t\t\t\tattraction --root\t\t\t    \\n\n\npointerHysteresis: 10\n")
    seeds["user.xscreensaver"] = b"\0" + user
    seeds["listed.xscreensaver"] = b"\0" + user.replace(b"maze --root", b"undarel --root")
    seeds["empty.xscreensaver"] = b"\0programs:\n"
    seeds["app-defaults"] = b"\0" + user.replace(b"programs:", b"*programs:").replace(b"timeout:", b"*timeout:")
    return seeds


def main(root):
    for target, seeds in {"fuzz_path": path_seeds(), "fuzz_disc": disc_seeds(),
                          "fuzz_rounded_rect": rounded_rect_seeds(), "fuzz_rect": rect_seeds(),
                          "fuzz_viewport": viewport_seeds(), "fuzz_font": font_seeds(),
                          "fuzz_brush": brush_seeds(), "fuzz_image": image_seeds(),
                          "fuzz_options": options_seeds()}.items():
        out = os.path.join(root, target)
        os.makedirs(out, exist_ok=True)
        for name, seed in seeds.items():
            data = seed.data if isinstance(seed, Seed) else seed
            with open(os.path.join(out, "seed-" + name), "wb") as f:
                f.write(bytes(data))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus"))
