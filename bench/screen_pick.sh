#!/usr/bin/env bash
# The screen picker's overlay against its floor (capture + bare full-screen windows), under a
# private Xvfb per layout: see bench/screen_pick_bench.cpp. Layouts, side by side in one run:
# one monitor (1920x1080); two RandR monitors (1920x1080 and a shorter 1280x1024, as a laptop
# with an external screen); two 4K monitors (one X screen of 7680x2160); three 2560x1440.
# For each: F9 to all overlays painted against the floor (medians, ms), and the peak memory of
# a fresh process doing one pick against one doing the floor once. Then the goals: overlay
# within 1.5x the floor, peak within the floor's + 50 MiB, and the 2x4K / 1080p time ratio at
# most 1.2x their pixel ratio.
# Usage: screen_pick.sh BUILD_DIR [ARGS...]   (ARGS go to Google Benchmark, e.g.
# --benchmark_min_time=...; TINTWELL_BENCH_LAYOUTS="one,4k" picks layouts by their keys.)
set -euo pipefail
build=${1:-build}
shift || true
exe="$build/bench/screen_pick_bench"
[[ -x "$exe" ]] || { echo "screen_pick.sh: $exe is not built" >&2; exit 1; }
command -v Xvfb > /dev/null || { echo "screen_pick.sh: Xvfb is missing (scripts/install-deps.sh)" >&2; exit 1; }

# The private X server is the one the end-to-end tests use.
export PYTHONPATH="$(cd "$(dirname "$0")/../tests" && pwd)${PYTHONPATH:+:$PYTHONPATH}" PYTHONDONTWRITEBYTECODE=1
exec python3 - "$exe" "$@" <<'PY'
import json, os, subprocess, sys, tempfile
from xvfb import Xvfb

exe, args = sys.argv[1], sys.argv[2:]


def side_by_side(name, count, width, height):
    return [[f"{name}{i}", f"{width}/{width * 254 // 960}x{height}/{height * 254 // 960}"
             f"+{i * width}+0", "screen" if i == 0 else "none"] for i in range(count)]


LAYOUTS = (
    ("one", "one monitor", "1920x1080", []),
    ("two", "two monitors", "3200x1080", [["LEFT", "1920/508x1080/286+0+0", "screen"],
                                          ["RIGHT", "1280/339x1024/271+1920+0", "none"]]),
    ("4k", "two 4K monitors", "7680x2160", side_by_side("UHD", 2, 3840, 2160)),
    ("1440p", "three 2560x1440 monitors", "7680x1440", side_by_side("QHD", 3, 2560, 1440)),
)
chosen = os.environ.get("TINTWELL_BENCH_LAYOUTS")
if chosen:
    LAYOUTS = [layout for layout in LAYOUTS if layout[0] in chosen.split(",")]


def shown_pixels(monitors, size):
    if not monitors:
        w, h = map(int, size.split("x"))
        return w * h
    return sum(int(m[1].split("x")[0].split("/")[0]) * int(m[1].split("x")[1].split("/")[0])
               for m in monitors)


def peak_mib(env, what):
    out = subprocess.run([exe, f"--peak={what}"], env=env, capture_output=True, text=True)
    for line in out.stdout.splitlines():
        if line.startswith("peak_kib "):
            return int(line.split()[1]) / 1024
    print(f"   --peak={what} failed: {out.stderr.strip()}", flush=True)
    return None


status = 0
results = {}
for key, name, size, monitors in LAYOUTS:
    print(f"== {name} ({size})", flush=True)
    xvfb = Xvfb(size)
    try:
        env = {k: v for k, v in os.environ.items()
               if k not in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE",
                            "QT_SCALE_FACTOR")}
        for monitor in monitors:
            subprocess.run(["xrandr", "--setmonitor", *monitor], check=True,
                           env={**env, "DISPLAY": xvfb.display})
        with tempfile.TemporaryDirectory(prefix="tintwell-bench-") as runtime:
            env.update(DISPLAY=xvfb.display, LANG="C.UTF-8",
                       XDG_RUNTIME_DIR=runtime, QT_LOGGING_RULES="qt.qpa.*=false")
            report = os.path.join(runtime, "report.json")
            run = subprocess.run([exe, *args, f"--benchmark_out={report}",
                                  "--benchmark_out_format=json"], env=env)
            status = run.returncode or status
            counters = {}
            if os.path.exists(report):
                with open(report) as f:
                    for bench in json.load(f).get("benchmarks", []):
                        counters = bench
            results[key] = dict(name=name, pixels=shown_pixels(monitors, size),
                                overlay=counters.get("overlay_median_ms"),
                                floor=counters.get("floor_median_ms"),
                                peak_floor=peak_mib(env, "floor"), peak_pick=peak_mib(env, "pick"))
    finally:
        xvfb.stop()


def fmt(value, form="%.1f"):
    return form % value if value is not None else "-"


print("\n%-26s %8s %11s %9s %6s %9s %10s %7s" % (
    "layout", "Mpixels", "overlay ms", "floor ms", "ratio", "pick MiB", "floor MiB", "+MiB"))
for key, r in results.items():
    ratio = r["overlay"] / r["floor"] if r["overlay"] and r["floor"] else None
    extra = (r["peak_pick"] - r["peak_floor"]
             if r["peak_pick"] is not None and r["peak_floor"] is not None else None)
    print("%-26s %8.2f %11s %9s %6s %9s %10s %7s" % (
        r["name"], r["pixels"] / 1e6, fmt(r["overlay"]), fmt(r["floor"]), fmt(ratio, "%.2f"),
        fmt(r["peak_pick"]), fmt(r["peak_floor"]), fmt(extra)))
    if ratio is not None and ratio > 1.5:
        print(f"   goal missed: the overlay takes {ratio:.2f}x the floor (at most 1.5x)")
    if extra is not None and extra > 50:
        print(f"   goal missed: the pick peaks {extra:.0f} MiB above the floor (at most 50)")
small, large = results.get("one"), results.get("4k")
if small and large and small["overlay"] and large["overlay"]:
    growth = (large["overlay"] / small["overlay"]) / (large["pixels"] / small["pixels"])
    print(f"\n2x4K / 1080p: time ratio {large['overlay'] / small['overlay']:.2f} for pixel ratio "
          f"{large['pixels'] / small['pixels']:.1f}: {growth:.2f}x the pixel ratio (goal <= 1.2)")
sys.exit(status)
PY
