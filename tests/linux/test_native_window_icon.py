"""The native program's own window carries the program's icon for the
window manager: _NET_WM_ICON holds the 16, 32 and 48 pixel images of
resources/icon_main.ico (the Windows program's icon resource), each pixel
the file's blue, green, red, alpha as one ARGB value, rows top-down."""
import os
import struct
import subprocess

from harness import native

ICON = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "icon_main.ico")


def icon_images():
    """[(width, height, [ARGB...])] of the file's 32-bit bitmap images."""
    with open(ICON, "rb") as f:
        data = f.read()
    out = []
    for i in range(struct.unpack_from("<H", data, 4)[0]):
        size, offset = struct.unpack_from("<II", data, 6 + 16 * i + 8)
        image = data[offset:offset + size]
        if image[:4] != struct.pack("<I", 40):
            continue  # the PNG of the largest size
        width, height = struct.unpack_from("<ii", image, 4)
        height //= 2  # the AND mask's rows follow
        rows = [struct.unpack_from("<%dI" % width, image, 40 + y * width * 4) for y in range(height)]
        out.append((width, height, [v for row in reversed(rows) for v in row]))
    return out


def test_the_window_has_the_program_icon(build):
    with native.session(build, 640, 480) as s:
        p = native.start(s, build, ["--window", "320x240"])
        wid = s.wait_window(native.TITLE)
        out = subprocess.run(["xprop", "-id", str(wid), "-notype", "32c", "_NET_WM_ICON"], env=s._env(),
                             capture_output=True, text=True, timeout=10).stdout
        s.key("Escape")
        assert p.wait(10) == 0
    values = [int(v) for v in out.split("=", 1)[1].split(",")]
    expected = []
    for w, h, pixels in icon_images():
        expected += [w, h] + pixels
    assert [w for w, _, _ in icon_images()] == [16, 32, 48]
    assert values == expected, "the property differs from the icon file's images (%d values, %d expected)" % (
        len(values), len(expected))


if __name__ == "__main__":
    native.main([test_the_window_has_the_program_icon])
