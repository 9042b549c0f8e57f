"""An input storm: thousands of random key and mouse events in one xdotool
command line, and the frame rate counted around it (the Windows and the
Linux program's storm tests share them)."""
import time


# Keys with no system meaning to the window: Esc ends the toy and Alt+F4
# would close it, so neither is in the storm; everything else is.
STORM_KEYS = (["Return", "apostrophe", "space", "F1", "F2", "F5", "F10", "F11", "F12", "Tab", "BackSpace",
               "Left", "Right", "Up", "Down", "Home", "End", "Prior", "Next", "Insert", "Delete",
               "shift", "ctrl", "Caps_Lock", "Num_Lock", "KP_Add", "KP_1", "minus", "equal", "comma",
               "period", "slash", "semicolon", "bracketleft", "grave"]
              + [str(d) for d in range(10)] + [chr(c) for c in range(ord("a"), ord("z") + 1)])


def storm_script(rng, events):
    """One xdotool command line of `events` random key and mouse events."""
    words, held, buttons = [], set(), set()
    for _ in range(events):
        kind = rng.random()
        if kind < 0.40:
            words += ["mousemove", str(rng.randrange(1024)), str(rng.randrange(768))]
        elif kind < 0.70:
            words += ["key", "--delay", "0", rng.choice(STORM_KEYS)]
        elif kind < 0.80:
            k = rng.choice(STORM_KEYS)
            words += ["keyup" if k in held else "keydown", "--delay", "0", k]
            held ^= {k}
        elif kind < 0.95:
            b = rng.choice("123")
            words += ["mouseup" if b in buttons else "mousedown", b]
            buttons ^= {b}
        else:
            words += ["click", "--delay", "0", rng.choice("45")]  # the wheel
    for k in sorted(held):
        words += ["keyup", "--delay", "0", k]
    for b in sorted(buttons):
        words += ["mouseup", b]
    return words


BURSTS, BURST_EVENTS = 4, 2500


def frame_rate(run, seconds):
    before = run.frames()
    time.sleep(seconds)
    return (run.frames() - before) / seconds
