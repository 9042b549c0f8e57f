"""The speed table of the README, every figure from one run.

    python3 bench/speed_table.py <native build dir> [windows build dir] [--core N] [--runs N] [--anchors DIR]

Runs bench_frame, bench_band and bench_floor pinned to one core, each whole
binary five times unless told (three short repetitions of each benchmark a
time), keeping each benchmark's fastest repetition; bench/bench_skia.js on the
same core; bench_frame's frame at four sizes on 1, 2 and 4 threads, pinned to
that core and the three after it; then, given a Windows build,
bench/wine_cpu_share.py's two measurements of the real program under Wine.
With the anchors' folder (../shared/anchors beside the checkout, or --anchors)
it also builds Blend2D there into build/anchors/ (once) and bench_blend2d
into the native build, and times the still scene by Undarel and by Blend2D in
turns on the same core, the medians of the runs. Prints the tables as the
README has them, with the ratios worked out from the same run.
"""
import re
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def fastest(binary, core, runs, extra=()):
    """Benchmark name -> (fastest real time in ms, its run). The binary runs
    `runs` times, each benchmark three short times a run, so that every
    benchmark is sampled all through the run and not in one stretch of the
    machine's load."""
    best = {}
    for _ in range(runs):
        with tempfile.NamedTemporaryFile(suffix=".json") as f:
            subprocess.run(["taskset", "-c", str(core), binary, "--benchmark_repetitions=3",
                            "--benchmark_min_time=0.2", "--benchmark_out_format=json", "--benchmark_out=" + f.name] +
                           list(extra), check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            out = json.load(f)
        for b in out["benchmarks"]:
            if b.get("run_type") != "iteration":
                continue
            scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
            t = b["real_time"] * scale
            name = b["run_name"]
            if name not in best or t < best[name][0]:
                best[name] = (t, b)
    return best


def medians(binary, core, runs):
    """Benchmark name -> median real time in ms over `runs` runs of the whole
    binary (each benchmark once a run, its benchmarks in the binary's order)."""
    times = {}
    for _ in range(runs):
        with tempfile.NamedTemporaryFile(suffix=".json") as f:
            subprocess.run(["taskset", "-c", str(core), binary, "--benchmark_min_time=0.3",
                            "--benchmark_out_format=json", "--benchmark_out=" + f.name],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            out = json.load(f)
        for b in out["benchmarks"]:
            scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
            times.setdefault(b["run_name"], []).append(b["real_time"] * scale)
    return {name: sorted(t)[len(t) // 2] for name, t in times.items()}


def anchors_folder(given):
    for d in ([given] if given else [os.path.join(ROOT, "..", "shared", "anchors"),
                                     os.path.join(ROOT, "..", "..", "shared", "anchors")]):
        if d and os.path.isfile(os.path.join(d, "blend2d-src.tar.gz")):
            return os.path.abspath(d)
    return None


def build_blend2d(anchors, native):
    """Blend2D built as the anchors' README says, into build/anchors/, and
    bench_blend2d into the native build; its path."""
    out = os.path.join(ROOT, "build", "anchors")
    if not os.path.isfile(os.path.join(out, "blend2d-build", "libblend2d.a")):
        for name in ("blend2d", "asmjit"):
            os.makedirs(os.path.join(out, name), exist_ok=True)
            subprocess.run(["tar", "-xzf", os.path.join(anchors, name + "-src.tar.gz"), "-C",
                            os.path.join(out, name)], check=True)
        subprocess.run(["cmake", "-S", "blend2d", "-B", "blend2d-build", "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                        "-DBLEND2D_STATIC=ON"], cwd=out, check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", "blend2d-build", "-j4"], cwd=out, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "-DUNDAREL_BLEND2D_DIR=" + out, native], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", native, "--target", "bench_blend2d"], check=True, stdout=subprocess.DEVNULL)
    return os.path.join(native, "bench", "bench_blend2d")


def skia(native, core):
    """(width, height, multiply) -> (Undarel, Skia, cairo) in ms, from bench_skia.js
    (which needs `npm ci` in bench/ once)."""
    out = subprocess.run(["taskset", "-c", str(core), "node", os.path.join(HERE, "bench_skia.js"), native],
                         check=True, capture_output=True, text=True, cwd=HERE).stdout
    found = {}
    for m in re.finditer(r"^(\d+) x (\d+), (with|without) multiply: Undarel ([\d.]+) ms, Skia ([\d.]+) ms .*cairo "
                         r"([\d.]+) ms", out, re.M):
        found[(int(m[1]), int(m[2]), m[3] == "with")] = (float(m[4]), float(m[5]), float(m[6]))
    return found


def wine_shares(build):
    out = subprocess.run([sys.executable, os.path.join(HERE, "wine_cpu_share.py"), build, "12"],
                         check=True, capture_output=True, text=True).stdout
    shares = {}
    for line in out.splitlines():
        what = "rest" if line.startswith("at rest") else "brush" if line.startswith("brush held") else None
        if what:
            shares[what] = float(line.split("undarel.exe")[1].split("%")[0])
    return shares


def main():
    args = sys.argv[1:]
    core, runs = 1, 5
    if "--core" in args:
        i = args.index("--core")
        core = int(args[i + 1])
        del args[i:i + 2]
    if "--runs" in args:
        i = args.index("--runs")
        runs = int(args[i + 1])
        del args[i:i + 2]
    given_anchors = None
    if "--anchors" in args:
        i = args.index("--anchors")
        given_anchors = args[i + 1]
        del args[i:i + 2]
    native = args[0]
    windows = args[1] if len(args) > 1 else None
    f = fastest(os.path.join(native, "bench", "bench_frame"), core, runs)
    b = fastest(os.path.join(native, "bench", "bench_band"), core, runs)
    fl = fastest(os.path.join(native, "bench", "bench_floor"), core, runs)
    t = fastest(os.path.join(native, "bench", "bench_frame"), "%d-%d" % (core, core + 3), runs,
                ["--benchmark_filter=BM_ToyFrame/"])
    sk = skia(os.path.abspath(native), core)
    anchors = anchors_folder(given_anchors)
    bl = medians(build_blend2d(anchors, os.path.abspath(native)), core, max(runs, 3)) if anchors else None
    ms = lambda table, name: table[name][0]
    rows = []
    for w, h in ((1920, 1080), (3840, 2160)):
        frame, bound = ms(f, "BM_ToyFrame/%d/%d/1/real_time" % (w, h)), ms(f, "BM_FrameBound/%d/%d" % (w, h))
        rows.append(("frame %d × %d, moving field" % (w, h), "%.2f ms" % frame,
                     "bound %.2f ms (%.1f ×)" % (bound, frame / bound)))
    for w, h in ((1920, 1080), (3840, 2160)):
        held = f["BM_ToyFrameBrushHeld/%d/%d/1" % (w, h)]
        whole = ms(f, "BM_ToyFrameBrushHeld/%d/%d/0" % (w, h))
        rows.append(("frame %d × %d, brush held still (%.0f of %d rows drawn)" % (w, h, held[1]["rows"], h),
                     "%.2f ms" % held[0], "every row drawn: %.2f ms" % whole))
    for w, h in ((1920, 1080), (3840, 2160)):
        u = [ms(f, "BM_StillSceneUndarel/%d/%d/%d" % (w, h, m)) for m in (1, 0)]
        c = [ms(f, "BM_StillSceneCairo/%d/%d/%d" % (w, h, m)) for m in (1, 0)]
        rows.append(("still scene %d × %d, with / without multiply" % (w, h), "%.2f / %.2f ms" % tuple(u),
                     "cairo %.1f / %.1f ms (%.1f × / %.1f ×)" % (c[0], c[1], c[0] / u[0], c[1] / u[1])))
    for quality, what in ((1, "one rippling band, 241 points × 1920 px, 211 rows"), (0, "the flat band")):
        rows.append((what, "%.3f ms" % ms(b, "BM_BandUndarel/%d" % quality),
                     "cairo default %.3f ms, fast %.3f ms" % (ms(b, "BM_BandCairo/%d/0" % quality),
                                                               ms(b, "BM_BandCairo/%d/1" % quality))))
    if windows:
        s = wine_shares(windows)
        rows.append(("the program under Wine, 1920 × 1080, 30 frames/s, at rest", "%.1f %% of a core" % s["rest"], ""))
        rows.append(("the same with the left button held (brush pushing)", "%.1f %% of a core" % s["brush"], ""))
    print("| Scene | Undarel | Beside it, same run |")
    print("|---|---|---|")
    for r in rows:
        print("| %s | %s | %s |" % r)

    print("\n| One core | frame | floor: stores + bare walk | frame / floor | Skia, still scene with / without multiply |")
    print("|---|---|---|---|---|")
    for w, h in ((1920, 1080), (3840, 2160)):
        frame, stores = ms(fl, "BM_Frame/%d/%d" % (w, h)), ms(fl, "BM_StoresOnly/%d/%d" % (w, h))
        walk = fl["BM_BareWalk/%d/%d" % (w, h)]
        floor = stores + walk[0]
        with_m, without_m = sk[(w, h, True)], sk[(w, h, False)]
        print("| %d × %d | %.2f ms | %.2f + %.2f = %.2f ms (%.0f cells, %.1f ns a cell) | %.2f × | "
              "%.1f / %.1f ms against Undarel's %.2f / %.2f: %.1f / %.1f × |" % (
                  w, h, frame, stores, walk[0], floor, walk[1]["cells"], walk[0] * 1e6 / walk[1]["cells"],
                  frame / floor, with_m[1], without_m[1], with_m[0], without_m[0], with_m[1] / with_m[0],
                  without_m[1] / without_m[0]))

    if bl:
        print("\n| Still scene, one thread each, in turns | Undarel | Blend2D (JIT: AVX2 / AVX-512) | Blend2D / Undarel |")
        print("|---|---|---|---|")
        for w, h in ((1920, 1080), (3840, 2160), (7680, 4320)):
            for dots in (0, 1):
                u = bl["BM_StillUndarel/%d/%d/%d" % (w, h, dots)]
                b2 = bl["BM_StillBlend2D/%d/%d/%d" % (w, h, dots)]
                print("| %d × %d, %s the dots | %.2f ms | %.2f ms | %.2f |" % (
                    w, h, "with" if dots else "without", u, b2, b2 / u))
    else:
        print("\n(Blend2D skipped: no anchors' folder, ../shared/anchors or --anchors DIR.)")

    print("\n| `bench_frame`, moving field | 1 thread | 2 threads | 4 threads | 4 threads / 1 |")
    print("|---|---|---|---|---|")
    for w, h in ((1920, 1080), (3840, 2160), (5120, 2880), (7680, 4320)):
        one, two, four = (ms(t, "BM_ToyFrame/%d/%d/%d/real_time" % (w, h, n)) for n in (1, 2, 4))
        print("| %d × %d | %.2f ms | %.2f ms | %.2f ms | %.0f %% |" % (w, h, one, two, four, 100 * four / one))


if __name__ == "__main__":
    main()
