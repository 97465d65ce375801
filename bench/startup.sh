#!/usr/bin/env bash
# Start-up time and memory of tintwell against a bare Qt window of the same size (the floor),
# on a private Xvfb, measured from outside the programs by bench/first_frame:
#   map    from the fork to the first MapNotify of the program's window;
#   frame  from the fork to its first complete frame: the last X Damage of the window before
#          its picture settles (300 ms without damage); for the bare window, its first paint;
#   RSS    VmRSS one second after the map.
# Both languages (LANG=sv_SE.UTF-8 and LANG=C.UTF-8), each against the floor in the same
# language. Rounds interleave the programs, the order turning each round, so that drifts of a
# busy machine hit both alike; one warm-up run of each is not counted. Every run gets a fresh
# HOME and XDG folders, no session bus and no accessibility bridge.
# Usage: startup.sh BUILD_DIR [ROUNDS]
# Goals: first complete frame within 1.2x the floor's (medians, same run); RSS within 6 MiB of
# the floor's.
set -euo pipefail
build=${1:-build}
rounds=${2:-11}
app="$build/tintwell"
floor="$build/bench/floor_window"
stopwatch="$build/bench/first_frame"
for exe in "$app" "$floor" "$stopwatch"; do
  [[ -x "$exe" ]] || { echo "startup.sh: $exe is not built" >&2; exit 1; }
done
for tool in Xvfb python3; do
  command -v "$tool" > /dev/null || { echo "startup.sh: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done

# The private X server is the one the end-to-end tests use.
export PYTHONPATH="$(cd "$(dirname "$0")/../tests" && pwd)${PYTHONPATH:+:$PYTHONPATH}" PYTHONDONTWRITEBYTECODE=1
exec python3 - "$app" "$floor" "$stopwatch" "$rounds" <<'PY'
import os, shutil, statistics, subprocess, sys, tempfile
from xvfb import Xvfb

app, floor, stopwatch, rounds = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
app, floor, stopwatch = (os.path.abspath(p) for p in (app, floor, stopwatch))
languages = [("sv", "sv_SE.UTF-8"), ("en", "C.UTF-8")]
programs = [("floor", floor), ("tintwell", app)]

work = tempfile.mkdtemp(prefix="tintwell-startup-")
xvfb = Xvfb("1920x1080")
display = xvfb.display


def environment(lang):
    home = os.path.join(work, "home")
    for sub in ("", ".config", ".cache", ".local/share"):
        os.makedirs(os.path.join(home, sub), exist_ok=True)
    runtime = os.path.join(work, "run")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    return {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home, "DISPLAY": display,
            "LANG": lang, "NO_AT_BRIDGE": "1",
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(runtime, "no-bus"),
            "XDG_RUNTIME_DIR": runtime, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_DATA_HOME": os.path.join(home, ".local/share")}


def one_run(exe, lang):
    out = subprocess.run([stopwatch, "--", exe], env=environment(lang), stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, text=True, timeout=60)
    fields = dict(item.split("=", 1) for item in out.stdout.split())
    try:
        return (float(fields["map_ms"]), float(fields["frame_ms"]),
                int(fields["rss_kib"]) / 1024.0)
    except (KeyError, ValueError):
        raise SystemExit(f"startup.sh: no figures for {os.path.basename(exe)} "
                         f"(LANG={lang}): {out.stdout.strip() or 'no output'}")


results = {(lang, name): [] for lang, _ in languages for name, _ in programs}
try:
    for _, lang in languages:
        for _, exe in programs:
            one_run(exe, lang)  # warm the caches; not counted
    for r in range(rounds):
        order = programs if r % 2 == 0 else programs[::-1]
        for code, lang in languages:
            for name, exe in order:
                results[(code, name)].append(one_run(exe, lang))
        print(f"startup.sh: round {r + 1}/{rounds} done", file=sys.stderr, flush=True)
finally:
    xvfb.stop()
    shutil.rmtree(work, ignore_errors=True)


def column(code, name, index):
    return [run[index] for run in results[(code, name)]]


def cell(values, digits=1):
    return (f"{statistics.median(values):7.{digits}f}  "
            f"({min(values):.{digits}f}-{max(values):.{digits}f})")


print(f"runs: {rounds} of each program in each language, interleaved; "
      f"load {' '.join(open('/proc/loadavg').read().split()[:3])}")
print(f"{'language':8} {'program':9} | {'map ms, median (min-max)':26} | "
      f"{'frame ms, median (min-max)':26} | RSS MiB, median (min-max)")
for code, _ in languages:
    for name, _ in programs:
        print(f"{code:8} {name:9} | {cell(column(code, name, 0)):26} | "
              f"{cell(column(code, name, 1)):26} | {cell(column(code, name, 2))}")
met = True
for code, _ in languages:
    m = statistics.median(column(code, "tintwell", 0)) / statistics.median(column(code, "floor", 0))
    f = statistics.median(column(code, "tintwell", 1)) / statistics.median(column(code, "floor", 1))
    d = statistics.median(column(code, "tintwell", 2)) - statistics.median(column(code, "floor", 2))
    met = met and f <= 1.2 and d <= 6.0
    print(f"{code}: first complete frame ratio {f:.2f} (goal <= 1.20); first map ratio {m:.2f}; "
          f"RSS {d:+.1f} MiB (goal <= +6.0)")
print("goals met" if met else "goals NOT met")
PY
