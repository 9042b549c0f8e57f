"""The toy's pictures as its rules give them, for the end-to-end tests.

Computed from the rules alone, never from the program's drawing code: the
resource images decoded here (PNG, 8-bit BMP, RLE8 BMP), the intro screen laid
out from them, and a frame of the flat field byte by byte.

A frame of the flat field is a function of the frame before it only through
the pixels that no band copies over: column 0 below the top band, whose half
covered left edges blend each band over the canvas multiplied by grey. That
map of one byte is monotone, so from any start (the intro screen) the column
converges to one of its fixed points; every other pixel is set within the frame.
"""
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
RESOURCES = os.path.join(ROOT, "resources")

SCHEMES = [((0x00, 0x9B, 0xFF), (0xFF, 0x9B, 0x00)),
           ((0xFF, 0x9B, 0x00), (0x9B, 0x00, 0x00)),
           ((0xB4, 0xC8, 0x00), (0xFF, 0x64, 0x00))]
BAND_DEPTH = 210
GREY = 0x78
HALF, QUARTER = 85, 39          # coverage written for half and quarter covered pixels
WHITE = (255, 255, 255)


# --- images -------------------------------------------------------------------

def read_png(path):
    """8-bit RGB PNG -> (width, height, rows of (r, g, b))."""
    data = open(path, "rb").read()
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, ctype = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and ctype == 2, "only 8-bit RGB"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride, bpp = width * 3, 3
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(height):
        f, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b, c = prev[x], prev[x - bpp] if x >= bpp else 0
            if f == 1:
                line[x] = (line[x] + a) & 255
            elif f == 2:
                line[x] = (line[x] + b) & 255
            elif f == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * 3:x * 3 + 3]) for x in range(width)])
        prev = line
    return width, height, rows


def read_bmp8(path):
    """8-bit palette BMP, plain or RLE8 -> (width, height, rows top-down of (r, g, b))."""
    data = open(path, "rb").read()
    offset = struct.unpack("<I", data[10:14])[0]
    size, width, height, _, bits, compression = struct.unpack("<IiiHHI", data[14:34])
    colours = struct.unpack("<I", data[46:50])[0] or 256
    assert bits == 8
    pal = [tuple(data[14 + size + 4 * i + k] for k in (2, 1, 0)) for i in range(colours)]
    index = [[0] * width for _ in range(abs(height))]
    px = data[offset:]
    if compression == 0:
        stride = (width + 3) & ~3
        for y in range(abs(height)):
            index[y] = list(px[y * stride:y * stride + width])
    else:  # RLE8
        x = y = i = 0
        while i + 1 < len(px):
            n, v = px[i], px[i + 1]
            i += 2
            if n:
                for _ in range(n):
                    index[y][x] = v
                    x += 1
            elif v == 0:
                x, y = 0, y + 1
            elif v == 1:
                break
            elif v == 2:
                x, y = x + px[i], y + px[i + 1]
                i += 2
            else:
                for k in range(v):
                    index[y][x] = px[i + k]
                    x += 1
                i += v + (v & 1)
    rows = [[pal[c] for c in r] for r in index]
    if height > 0:
        rows.reverse()  # bottom-up
    return width, abs(height), rows


# --- the intro ----------------------------------------------------------------

def intro_picture(width=1024, height=768):
    """{(x, y): (r, g, b)} of every non-black pixel the intro may draw, and the
    rectangles of the three pieces; everything else is black."""
    pic = {}
    lw, lh, logo = read_png(os.path.join(RESOURCES, "loadscr.png"))
    left, top = width // 2 - lw // 2, height // 2 - lh // 2
    for y in range(lh):
        for x in range(lw):
            pic[(left + x, top + y)] = logo[y][x]
    logo_rect = (left, top, left + lw - 1, top + lh - 1)
    iw, ih, info = read_bmp8(os.path.join(RESOURCES, "infoscr.bmp"))
    il, it = width // 2 - iw // 2, height - 12 - ih
    for y in range(ih):
        for x in range(iw):
            pic[(il + x, it + y)] = info[y][x]
    info_rect = (il, it, il + iw - 1, it + ih - 1)
    uw, uh, url = read_bmp8(os.path.join(RESOURCES, "urlscr.bmp"))
    dw, dh = uw * 2 - 1, uh * 2 - 1
    ul, ut = width // 2 - dw // 2, logo_rect[3] + 16
    for y in range(uh):
        for x in range(uw):
            # Tinted by 0xAA while decoding, then one dot at coverage 255 over black.
            pic[(ul + 1 + 2 * x, ut + 1 + 2 * y)] = tuple(255 * (c * 0xAA >> 8) // 256 for c in url[y][x])
    url_rect = (ul, ut, ul + dw - 1, ut + dh - 1)
    return pic, logo_rect, info_rect, url_rect


# --- a frame of the flat field ------------------------------------------------

def row_colors(scheme, rows):
    first, last = SCHEMES[scheme]
    out = []
    for i in range(rows + 1):
        t = 255 * i // rows if rows > 0 else 0
        c = [(a * 256 + (b - a) * t) // 256 for a, b in zip(first, last)]
        if i & 1:
            c = [max(0, v - 15) for v in c]
        out.append(tuple(c))
    return out


def _apply(ops, v, ch):
    for op, colour, cov in ops:
        s = colour[ch] if colour else 0
        if op == "mul":
            v = v * GREY // 256
        elif op == "copy":
            v = s
        else:  # a coverage write, pixel or run: the colour bytes weigh alike
            v = (v * (256 - cov) + s * cov) // 256
    return v


def _allowed(ops):
    """Per channel, the values a pixel under these per-frame writes settles on."""
    out = []
    for ch in range(3):
        if _apply(ops, 0, ch) == _apply(ops, 255, ch):
            out.append(frozenset([_apply(ops, 0, ch)]))
        else:
            out.append(frozenset(v for v in range(256) if _apply(ops, v, ch) == v))
    return tuple(out)


def flat_frame(width=1024, height=768, scheme=0, dots=True):
    """Per row, the allowed channel values of column 0, of dot columns
    (x = 8c > 0) and of every other column: rows[y] = (col0, dot, plain)."""
    rows = max(height // 32 - 1, 0)
    top_row_y = height - rows * 32
    colours = row_colors(scheme, rows)
    out = []
    for y in range(height):
        ops = {k: [("mul", None, 0)] for k in ("col0", "dot", "plain")}
        if y <= BAND_DEPTH:
            for k in ops:
                ops[k].append(("copy", colours[0], 0))
        for r in range(rows):
            rest = top_row_y + 32 * r
            if not rest <= y <= rest + BAND_DEPTH:
                continue
            c = colours[r + 1]
            edge = y in (rest, rest + BAND_DEPTH)
            ops["col0"].append(("pix", c, QUARTER if edge else HALF))
            for k in ("dot", "plain"):
                ops[k].append(("pix", c, HALF) if edge else ("copy", c, 0))
            if dots and y == rest:
                for k in ("col0", "dot"):
                    ops[k].append(("pix", WHITE, 255))
        out.append((_allowed(ops["col0"]), _allowed(ops["dot"]), _allowed(ops["plain"])))
    return out


def frame_mismatches(img, expected, box=None, limit=10):
    """Pixels of the screenshot outside the allowed values (inside box, if given)."""
    x0, y0, x1, y1 = box or (0, 0, img.width - 1, img.height - 1)
    bad = []
    for y in range(y0, y1 + 1):
        col0, dot, plain = expected[y]
        base = y * img.width * 3
        for x in range(x0, x1 + 1):
            allowed = col0 if x == 0 else dot if x % 8 == 0 else plain
            i = base + 3 * x
            r, g, b = img.rgb[i], img.rgb[i + 1], img.rgb[i + 2]
            if r not in allowed[0] or g not in allowed[1] or b not in allowed[2]:
                bad.append((x, y, (r, g, b), tuple(sorted(a) for a in allowed)))
                if len(bad) >= limit:
                    return bad
    return bad
