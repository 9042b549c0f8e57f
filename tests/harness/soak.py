"""A soak's measurements of a program's memory, read from outside (/proc),
shared by the Windows and the Linux program's soaks."""
import os

WARM_UP = 150  # frames before the baseline: the first frames allocate the drawing buffers
KEYS = ["Return", "apostrophe", "space", "1", "2", "3", "4", "7", "8", "9", "0", "F1"]


class Sample:
    def __init__(self, pid, frames, handles):
        status = {}
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                k, _, v = line.partition(":")
                status[k] = v.split()
        self.frames = frames
        self.rss = int(status["VmRSS"][0])        # KiB
        self.private = int(status["RssAnon"][0])  # KiB
        self.size = int(status["VmSize"][0])      # KiB
        self.threads = int(status["Threads"][0])
        self.files = len(os.listdir("/proc/%d/fd" % pid))
        self.handles = handles

    def __str__(self):
        return ("frame %5d: private %6d KiB, resident %6d KiB, address space %7d KiB, %d threads, %d files%s"
                % (self.frames, self.private, self.rss, self.size, self.threads, self.files,
                   "" if self.handles is None else ", handle table %d" % self.handles))


def slope_per_1000_frames(samples, field):
    xs = [s.frames for s in samples]
    ys = [getattr(s, field) for s in samples]
    mx, my = sum(xs) / len(xs), sum(ys) / len(ys)
    var = sum((x - mx) ** 2 for x in xs)
    return 0.0 if var == 0 else 1000 * sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / var
