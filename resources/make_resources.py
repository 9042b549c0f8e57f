#!/usr/bin/env python3
"""Draws every image the program carries and writes it in the file format its
resource needs: the splash logo (PNG), the information and address lines
(8-bit BMP), the preview picture (RLE8 BMP), the bitmap font (GIF) and the
icon (ICO), plus the small images the Windows tests compile in.

Standard library only; the encoders (PNG chunks over zlib, BMP and RLE8, GIF
LZW, ICO) are written out below. The output is deterministic: run it again
and the files come out byte for byte the same.

    python3 make_resources.py [output directory]   (default: this directory)
"""
import math
import os
import struct
import sys
import zlib

sys.dont_write_bytecode = True  # leave no cache in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from font_art import parse_font_art  # noqa: E402

AZURE = (0, 155, 255)    # the toy's first colour scheme, top
ORANGE = (255, 155, 0)   # and bottom


def lerp(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def clamp8(v):
    return 0 if v < 0 else 255 if v > 255 else int(v + 0.5)


# ---------------------------------------------------------------- encoders

def png_file(width, height, rows, color_type):
    """rows: list of bytes, each a whole row (RGB or RGBA). Filter 0 (none)
    keeps the encoder trivial; zlib level 9 does the rest."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + r for r in rows)
    ihdr = struct.pack(">IIBBBBB", width, height, 8, color_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def bmp_file(width, height, palette, indices, rle8=False):
    """An 8-bit palette bitmap; indices are rows top-down. BMP stores rows
    bottom-up, each padded to 4 bytes, or RLE8-compressed."""
    rows = [bytes(indices[y]) for y in range(height - 1, -1, -1)]
    if rle8:
        data = rle8_encode(rows)
        compression = 1
    else:
        pad = b"\0" * (-width % 4)
        data = b"".join(r + pad for r in rows)
        compression = 0
    pal = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, compression, len(data), 2835, 2835,
                       len(palette), 0)
    offset = 14 + len(info) + len(pal)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    return header + info + pal + data


def rle8_encode(rows):
    """Runs of one index become (count, index); stretches without runs become
    absolute groups (0, count, indices..., padded to a word)."""
    out = bytearray()
    for row in rows:
        i, n = 0, len(row)
        while i < n:
            run = 1
            while i + run < n and run < 255 and row[i + run] == row[i]:
                run += 1
            if run >= 3 or n - i < 3:
                out += bytes((run, row[i]))
                i += run
                continue
            # Gather literals up to the next run of three.
            j = i
            while j < n and j - i < 255:
                if j + 2 < n and row[j] == row[j + 1] == row[j + 2]:
                    break
                j += 1
            lit = row[i:j]
            if len(lit) < 3:
                for v in lit:
                    out += bytes((1, v))
            else:
                out += bytes((0, len(lit))) + lit + (b"\0" if len(lit) % 2 else b"")
            i = j
        out += b"\0\0"  # end of line
    out[-2:] = b"\0\1"  # the last end of line becomes the end of the bitmap
    return bytes(out)


def gif_file(width, height, palette, indices):
    """GIF89a with a global colour table and one image, LZW as the format
    defines it: variable code width from min_size + 1 to 12 bits, a clear code
    first and whenever the table fills."""
    bits = max(1, (len(palette) - 1).bit_length())
    table = list(palette) + [(0, 0, 0)] * ((1 << bits) - len(palette))
    head = b"GIF89a" + struct.pack("<HHBBB", width, height, 0x80 | (bits - 1), 0, 0)
    head += b"".join(bytes(c) for c in table)
    min_size = max(2, bits)
    data = lzw_encode([v for row in indices for v in row], min_size)
    blocks = b"".join(bytes((len(data[i:i + 255]),)) + data[i:i + 255] for i in range(0, len(data), 255))
    image = b"\x2c" + struct.pack("<HHHHB", 0, 0, width, height, 0) + bytes((min_size,)) + blocks + b"\0"
    return head + image + b"\x3b"


def lzw_encode(values, min_size):
    clear, end = 1 << min_size, (1 << min_size) + 1
    out = bytearray()
    acc = nbits = 0

    def emit(code, width):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += width
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    def fresh():
        return {(v,): v for v in range(clear)}, end + 1, min_size + 1

    codes, next_code, width = fresh()
    emit(clear, width)
    prefix = ()
    for v in values:
        word = prefix + (v,)
        if word in codes:
            prefix = word
            continue
        emit(codes[prefix], width)
        if next_code == 4096:
            emit(clear, width)
            codes, next_code, width = fresh()
        else:
            codes[word] = next_code
            if next_code == 1 << width:
                width += 1
            next_code += 1
        prefix = (v,)
    if prefix:
        emit(codes[prefix], width)
    emit(end, width)
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def ico_file(images):
    """images: list of (size, rgba rows). 256 is stored as PNG, the small
    sizes as 32-bit DIBs with their AND mask, as every Windows reads them."""
    entries, blobs = [], []
    for size, rows in images:
        if size >= 256:
            blob = png_file(size, size, [bytes(r) for r in rows], 6)
        else:
            bgra = b"".join(bytes(p for x in range(size) for p in
                                  (rows[y][4 * x + 2], rows[y][4 * x + 1], rows[y][4 * x], rows[y][4 * x + 3]))
                            for y in range(size - 1, -1, -1))
            mask_row = (size + 31) // 32 * 4
            mask = bytearray()
            for y in range(size - 1, -1, -1):
                row = bytearray(mask_row)
                for x in range(size):
                    if rows[y][4 * x + 3] == 0:
                        row[x // 8] |= 0x80 >> (x % 8)
                mask += row
            info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(bgra) + len(mask), 0, 0, 0, 0)
            blob = info + bgra + bytes(mask)
        entries.append((size, blob))
        blobs.append(blob)
    out = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    for size, blob in entries:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    return out + b"".join(blobs)


# ---------------------------------------------------------------- the font

FONT_BLACK, FONT_DARK, FONT_GREY, FONT_MARKER = 0, 1, 2, 3
FONT_PALETTE = [(0, 0, 0), (48, 48, 48), (112, 112, 112), (255, 0, 255)]
CELL_W, CELL_H = 8, 10


def expected_advance(code):
    """The advance widths the font must have, stated apart from the art so
    that a mistake in either shows."""
    ch = bytes((code,)).decode("cp1251", errors="replace")
    if code < 32 or code == 127 or (128 <= code < 192 and code not in (0xA8, 0xB8)):
        return 0
    if ch == " ":
        return 5
    if ch in ".,:;!|il":
        return 1
    if ch.isdigit():
        return 2 if ch == "1" else 5
    if "A" <= ch <= "Z":
        return 3 if ch == "I" else 7
    if "a" <= ch <= "z":
        return {"f": 4, "r": 4, "t": 4, "j": 2}.get(ch, 5)
    if ch == "Ё" or "А" <= ch <= "Я":
        return 7
    if ch == "ё" or "а" <= ch <= "я":
        return {"г": 4, "ь": 4, "щ": 6, "ъ": 6, "ы": 6, "ю": 6}.get(ch, 5)
    return None  # punctuation: the art decides


def font_cells():
    """256 cells of 8 x 10 palette indices, the markers in place."""
    art = parse_font_art()
    cells = []
    for code in range(256):
        cell = [[FONT_BLACK] * CELL_W for _ in range(CELL_H)]
        rows = art.get(code)
        advance = len(rows[0]) if rows else 0
        want = expected_advance(code)
        if want is not None and want != advance:
            raise ValueError("glyph 0x%02X has advance %d, expected %d" % (code, advance, want))
        if advance > CELL_W - 1:
            raise ValueError("glyph 0x%02X is wider than its cell" % code)
        if rows:
            for y, row in enumerate(rows):
                for x, ch in enumerate(row):
                    cell[y][x] = {".": FONT_BLACK, "+": FONT_DARK, "#": FONT_GREY}[ch]
            shade_diagonals(cell, advance)
        cell[0][advance] = FONT_MARKER
        cells.append(cell)
    return cells


def shade_diagonals(cell, width):
    """Softens diagonal steps: where two stroke pixels touch only at a corner,
    both open pixels of that corner get the shading grey."""
    steps = []
    for y in range(CELL_H - 1):
        for x in range(width - 1):
            a, b = cell[y][x] == FONT_GREY, cell[y][x + 1] == FONT_GREY
            c, d = cell[y + 1][x] == FONT_GREY, cell[y + 1][x + 1] == FONT_GREY
            if a and d and not b and not c:
                steps += [(x + 1, y), (x, y + 1)]
            if b and c and not a and not d:
                steps += [(x, y), (x + 1, y + 1)]
    for x, y in steps:
        if cell[y][x] == FONT_BLACK:
            cell[y][x] = FONT_DARK


def font_gif(cells):
    rows = [row for cell in cells for row in cell]
    return gif_file(CELL_W, CELL_H * 256, FONT_PALETTE, rows)


def text_intensity(cells, text, width, height):
    """Renders a line with the font into a float image (0..1): stroke 1,
    shading 0.5, centred, one pixel between glyphs as the program sets it."""
    codes = text.encode("cp1251")
    advances = [next(x for x in range(CELL_W) if cells[c][0][x] == FONT_MARKER) for c in range(256)]
    line = sum(advances[c] + 1 for c in codes) - 1
    x0, y0 = (width - line) // 2, (height - CELL_H) // 2 + 1
    img = [[0.0] * width for _ in range(height)]
    pen = x0
    for c in codes:
        for y in range(CELL_H):
            for x in range(advances[c]):
                v = {FONT_GREY: 1.0, FONT_DARK: 0.5}.get(cells[c][y][x], 0.0)
                if v and 0 <= pen + x < width and 0 <= y0 + y < height:
                    img[y0 + y][pen + x] = max(img[y0 + y][pen + x], v)
        pen += advances[c] + 1
    return img


def glow_line(cells, text, width, height, levels, stroke, halo):
    """A text line in `levels` greys: the glyphs at `stroke`, a soft halo
    around them, quantised to the palette's steps."""
    img = text_intensity(cells, text, width, height)
    out = []
    for y in range(height):
        row = []
        for x in range(width):
            near = 0.0
            for dy in (-1, 0, 1):
                for dx in (-1, 0, 1):
                    if 0 <= y + dy < height and 0 <= x + dx < width:
                        near += img[y + dy][x + dx] * (0.5 if dx and dy else 1.0)
            v = max(img[y][x] * stroke, min(near / 6.0, 1.0) * halo)
            row.append(min(levels - 1, int(v * (levels - 1) + 0.5)))
        out.append(row)
    palette = [(round(255 * i / (levels - 1)),) * 3 for i in range(levels)]
    return palette, out


# ---------------------------------------------------------------- the logo

def logo_strokes():
    """The letters of UNDAREL as polylines in a box 60 wide, 100 high."""
    def arc(cx, cy, rx, ry, a0, a1, n=14):
        return [(cx + rx * math.cos(a0 + (a1 - a0) * i / n), cy + ry * math.sin(a0 + (a1 - a0) * i / n))
                for i in range(n + 1)]
    return {
        "U": [[(0, 0), (0, 62)] + arc(30, 62, 30, 38, math.pi, 0)[1:] + [(60, 0)]],
        "N": [[(0, 100), (0, 0), (60, 100), (60, 0)]],
        "D": [[(0, 0), (22, 0)] + arc(22, 50, 38, 50, -math.pi / 2, math.pi / 2)[1:] + [(0, 100), (0, 0)]],
        "A": [[(0, 100), (30, 0), (60, 100)], [(13, 64), (47, 64)]],
        "R": [[(0, 100), (0, 0), (32, 0)] + arc(32, 27, 26, 27, -math.pi / 2, math.pi / 2)[1:] + [(0, 54)],
              [(28, 54), (60, 100)]],
        "E": [[(58, 0), (0, 0), (0, 100), (58, 100)], [(0, 50), (46, 50)]],
        "L": [[(0, 0), (0, 100), (56, 100)]],
    }


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy or 1.0)
    t = 0.0 if t < 0 else 1.0 if t > 1 else t
    ex, ey = ax + t * dx - px, ay + t * dy - py
    return math.sqrt(ex * ex + ey * ey)


def logo_png():
    W, H = 655, 214
    radius = 10.0                     # stroke half width, pixels
    scale = 0.96                      # letter box 60 x 100 -> 58 x 96
    gap = 11
    pitch = 60 * scale + 2 * radius + gap
    word = "UNDAREL"
    left = (W - (len(word) * pitch - gap)) / 2 + radius
    top = 38.0
    dist = [[1e9] * W for _ in range(H)]
    strokes = logo_strokes()
    for i, ch in enumerate(word):
        ox = left + i * pitch
        for line in strokes[ch]:
            pts = [(ox + x * scale, top + y * scale) for x, y in line]
            for (ax, ay), (bx, by) in zip(pts, pts[1:]):
                x0, x1 = int(min(ax, bx) - radius - 2), int(max(ax, bx) + radius + 2)
                y0, y1 = int(min(ay, by) - radius - 2), int(max(ay, by) + radius + 2)
                for y in range(max(0, y0), min(H, y1 + 1)):
                    row = dist[y]
                    for x in range(max(0, x0), min(W, x1 + 1)):
                        d = segment_distance(x + 0.5, y + 0.5, ax, ay, bx, by)
                        if d < row[x]:
                            row[x] = d
    bands = 8
    y_top, y_bottom = top - radius, top + 100 * scale + radius

    def band_of(x, y):
        # The letters are striped like the toy: wavy bands, every second darker.
        for k in range(1, bands):
            edge = y_top + (y_bottom - y_top) * k / bands + 2.2 * math.sin(x / 23.0 + k * 1.7)
            if y < edge:
                return k - 1
        return bands - 1

    rows = []
    for y in range(H):
        row = bytearray()
        for x in range(W):
            d = dist[y][x]
            cover = radius + 0.5 - d
            if cover <= 0:
                rgb = (0, 0, 0)
            else:
                cover = min(cover, 1.0)
                samples = [band_of(x + 0.5, y + (s + 0.5) / 4) for s in range(4)]
                color = [0.0, 0.0, 0.0]
                for k in samples:
                    c = lerp(AZURE, ORANGE, k / (bands - 1))
                    if k % 2:
                        c = tuple(v * 0.86 for v in c)
                    color = [a + b / 4 for a, b in zip(color, c)]
                # Lit like a round tube from above: brighter along the middle.
                r = min(d / radius, 1.0)
                light = 0.62 + 0.5 * math.sqrt(1 - r * r)
                rgb = tuple(clamp8(v * light * cover + 255 * 0.1 * (1 - r) ** 4 * cover) for v in color)
            row += bytes(rgb)
        rows.append(row)
    # A string of masses under the word: dots every 8 pixels on a gentle wave.
    for i in range(8, W - 4, 8):
        cx = i + 0.5
        cy = 180 + 5.0 * math.sin(i / 41.0) * math.exp(-((i - W / 2) / 230.0) ** 2)
        t = i / W
        c = lerp(AZURE, ORANGE, t)
        for y in range(int(cy) - 3, int(cy) + 4):
            for x in range(int(cx) - 3, int(cx) + 4):
                cover = max(0.0, min(1.0, 1.9 - math.hypot(x + 0.5 - cx, y + 0.5 - cy)))
                if cover > 0:
                    old = rows[y][3 * x:3 * x + 3]
                    new = [clamp8(o + (0.45 * v + 0.55 * 255 - o) * cover) for o, v in zip(old, c)]
                    rows[y][3 * x:3 * x + 3] = bytes(new)
    return png_file(W, H, [bytes(r) for r in rows], 2)


# ---------------------------------------------------------------- the preview

def preview_bmp():
    """The toy as its preview shows it: strings one every 8 pixels, a ripple
    spreading from a brush stroke, bands from azure to orange with every
    second one darker, white dots on the masses."""
    W, H = 152, 112
    strings = 14
    spacing = 8.0
    colors = []
    for r in range(strings + 1):
        c = lerp(AZURE, ORANGE, r / strings)
        if r % 2:
            c = tuple(v * 0.9 for v in c)
        colors.append(tuple(clamp8(v) for v in c))

    def height(r, x):
        rest = 2 + spacing * (r + 1)
        d = math.hypot(x - 98.0, (rest - 50.0) * 1.3)
        return rest - 6.5 * math.exp(-d / 34.0) * math.cos(d / 7.0)

    # A sample's colour: the last string whose wave lies above it.
    def band(x, y):
        k = 0
        for r in range(strings):
            if y >= height(r, x):
                k = r + 1
        return k

    palette, index = [], {}

    def entry(rgb):
        if rgb not in index:
            index[rgb] = len(palette)
            palette.append(rgb)
        return index[rgb]

    pixels = []
    for y in range(H):
        row = []
        for x in range(W):
            counts = [0] * (strings + 1)
            for s in range(4):
                counts[band(x + 0.5, y + (s + 0.5) / 4)] += 1
            rgb = tuple(clamp8(sum(colors[k][i] * n for k, n in enumerate(counts)) / 4) for i in range(3))
            row.append(rgb)
        pixels.append(row)
    for r in range(strings):
        for i in range(4, W, 8):
            cx, cy = i + 0.5, height(r, i + 0.5)
            for y in range(int(cy) - 2, int(cy) + 3):
                for x in range(i - 2, i + 3):
                    if 0 <= x < W and 0 <= y < H:
                        cover = max(0.0, min(1.0, 1.6 - math.hypot(x + 0.5 - cx, y + 0.5 - cy)))
                        cover = round(cover * 4) / 4
                        if cover:
                            o = pixels[y][x]
                            pixels[y][x] = tuple(clamp8(v + (255 - v) * cover) for v in o)
    for rgb in sorted(set(p for row in pixels for p in row)):
        entry(rgb)
    if len(palette) > 256:
        raise ValueError("the preview needs %d colours" % len(palette))
    ramp = 0
    while len(palette) < 256:  # a full table: the rest is an unused grey ramp
        palette.append((ramp, ramp, ramp))
        ramp += 1
    indices = [[index[p] for p in row] for row in pixels]
    return bmp_file(W, H, palette, indices, rle8=True)


# ---------------------------------------------------------------- the icon

def icon_rgba(size):
    """A rounded tile of rippling bands, azure to orange, with a few masses."""
    ss = 4 if size <= 48 else 2
    corner = size * 0.22
    seam = max(0.12, 0.9 / (0.18 * size))  # at least about a pixel wide
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(ss):
                for sx in range(ss):
                    u = (x + (sx + 0.5) / ss) / size
                    v = (y + (sy + 0.5) / ss) / size
                    # inside the rounded square?
                    qx = max(abs(u - 0.5) * size - (size / 2 - corner), 0)
                    qy = max(abs(v - 0.5) * size - (size / 2 - corner), 0)
                    if math.hypot(qx, qy) > corner:
                        continue
                    wave = 0.055 * math.sin(u * 2 * math.pi * 1.15 + 0.6) * (0.5 + 0.5 * math.cos((u - 0.5) * 2))
                    k = int(max(0.0, min(4.999, (v - 0.1 - wave) / 0.18 + 0.5)))
                    c = lerp(AZURE, ORANGE, k / 4)
                    if k % 2:
                        c = tuple(t * 0.82 for t in c)
                    edge = ((v - 0.1 - wave) / 0.18 + 0.5) % 1.0
                    if edge < seam and k > 0:  # a dark seam where a band starts
                        c = tuple(t * 0.45 for t in c)
                    for i in range(3):
                        acc[i] += c[i]
                    acc[3] += 255
            n = ss * ss
            a = acc[3] / n
            if a:
                rgb = [acc[i] / (acc[3] / 255) for i in range(3)]
            else:
                rgb = [0, 0, 0]
            row += bytes((clamp8(rgb[0]), clamp8(rgb[1]), clamp8(rgb[2]), clamp8(a)))
        rows.append(row)
    # Masses: white dots on the middle band's edge, only where there is room.
    if size >= 32:
        for j in range(3):
            u = 0.25 + 0.25 * j
            wave = 0.055 * math.sin(u * 2 * math.pi * 1.15 + 0.6) * (0.5 + 0.5 * math.cos((u - 0.5) * 2))
            cx, cy = u * size, (0.1 + wave + 0.18 * 1.5) * size
            rad = size * 0.045
            for y in range(int(cy - rad - 2), int(cy + rad + 3)):
                for x in range(int(cx - rad - 2), int(cx + rad + 3)):
                    cover = max(0.0, min(1.0, rad + 0.5 - math.hypot(x + 0.5 - cx, y + 0.5 - cy)))
                    if cover and rows[y][4 * x + 3]:
                        for i in range(3):
                            o = rows[y][4 * x + i]
                            rows[y][4 * x + i] = clamp8(o + (255 - o) * cover)
    return rows


# ---------------------------------------------------------------- output

def outputs():
    cells = font_cells()
    info_pal, info = glow_line(cells, "wave toy & screen saver", 152, 13, 8, 0.86, 0.3)
    url_pal, url = glow_line(cells, "www.undarel.example", 108, 13, 11, 1.0, 0.25)
    twin_png = png_file(5, 4, [bytes((200, 30, 30)) * 5] * 4, 2)
    alpha_png = png_file(2, 1, [bytes((10, 20, 30, 255, 10, 20, 30, 128))], 6)
    return {
        "loadscr.png": logo_png(),
        "infoscr.bmp": bmp_file(152, 13, info_pal, info),
        "urlscr.bmp": bmp_file(108, 13, url_pal, url),
        "previewscr.bmp": preview_bmp(),
        "type_en_ru.gif": font_gif(cells),
        "icon_main.ico": ico_file([(s, icon_rgba(s)) for s in (16, 32, 48, 256)]),
        # For the Windows tests: one name as both RT_BITMAP (3 x 2 greys 112 and
        # 48) and BINARYDATA (5 x 4), an image with varying alpha, and bytes
        # that are no image at all.
        "test/twin.bmp": bmp_file(3, 2, [(0, 0, 0), (112, 112, 112), (48, 48, 48)], [[1, 1, 2], [2, 1, 1]]),
        "test/twin.png": twin_png,
        "test/alpha.png": alpha_png,
        "test/broken.bin": b"This is not an image: no decoder knows these bytes.\n" * 4,
    }


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, data in outputs().items():
        path = os.path.join(out, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
