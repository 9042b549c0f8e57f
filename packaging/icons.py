#!/usr/bin/env python3
"""Writes the images of the program's icon file (resources/icon_main.ico, the
Windows program's icon resource) as PNG files for the desktop's icon theme:
OUT/<N>x<N>/apps/undarel.png for each size the file holds (16, 32, 48 and
256 pixels). The 32-bit images become RGBA PNGs; a PNG inside the file is
copied as it is.
    icons.py ICON_FILE OUT_DIR"""
import os
import struct
import sys
import zlib


def png(width, height, rgba_rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + row for row in rgba_rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def images(data):
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    if reserved != 0 or kind != 1:
        raise ValueError("not an icon file")
    for i in range(count):
        _, _, _, _, _, _, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        image = data[offset:offset + size]
        if image.startswith(b"\x89PNG\r\n\x1a\n"):
            width, height = struct.unpack_from(">II", image, 16)
            yield width, height, image
            continue
        header, width, height2, _, bits, compression = struct.unpack_from("<IiiHHI", image, 0)
        height = height2 // 2
        if header != 40 or bits != 32 or compression != 0:
            raise ValueError("icon image %d is not a 32-bit bitmap" % i)
        rows = []
        for y in range(height - 1, -1, -1):  # bottom-up
            bgra = image[40 + y * width * 4:40 + (y + 1) * width * 4]
            rows.append(bytes(bgra[j + k] for j in range(0, len(bgra), 4) for k in (2, 1, 0, 3)))
        yield width, height, png(width, height, rows)


def main():
    source, out = sys.argv[1], sys.argv[2]
    with open(source, "rb") as f:
        data = f.read()
    for width, height, image in images(data):
        folder = os.path.join(out, "%dx%d" % (width, height), "apps")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "undarel.png"), "wb") as f:
            f.write(image)
        print("%dx%d" % (width, height))


if __name__ == "__main__":
    main()
