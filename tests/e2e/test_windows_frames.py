"""The Windows program's frames are those whose checksums the tree keeps
(tests/harness/windows_frames.json), the reference of the Linux and browser
pixel tests: each walk and sequence taken anew under Wine, every picture
compared. A picture that differs is saved in <build>/screenshots; if the
change was meant, scripts/reference-frames.sh takes them all anew."""
import os

import harness
from harness import reference


def test_the_frames_match_the_kept_checksums(build):
    record, images = reference.take(build)
    lines = reference.differences(record, reference.load())
    if lines:
        shots = os.path.join(build, "screenshots")
        os.makedirs(shots, exist_ok=True)
        for name, img in images.items():
            img.save_png(os.path.join(shots, "windows-%s.png" % name))
    assert not lines, "\n".join(lines)
    print("  %d pictures match" % len(images))


if __name__ == "__main__":
    harness.main([test_the_frames_match_the_kept_checksums])
