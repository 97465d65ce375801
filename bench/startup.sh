#!/usr/bin/env bash
# Start-up time and memory of tintwell against a bare Qt window of the same size (the floor),
# under a private Xvfb. Time: from starting the process to its first window being mapped (seen
# as a MapNotify on the root window, monotonic clock). Memory: VmRSS one second after that.
# Runs interleave the two programs so that drifts of the machine hit both alike.
# Usage: startup.sh BUILD_DIR [RUNS]
# Goals: start-up within 1.2x the floor's median, RSS within 8 MiB of the floor's median.
set -euo pipefail
build=${1:-build}
runs=${2:-15}
app="$build/tintwell"
floor="$build/bench/floor_window"
for exe in "$app" "$floor"; do
  [[ -x "$exe" ]] || { echo "startup.sh: $exe is not built" >&2; exit 1; }
done
for tool in Xvfb xev python3; do
  command -v "$tool" > /dev/null || { echo "startup.sh: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done

exec python3 - "$app" "$floor" "$runs" <<'PY'
import os, select, statistics, subprocess, sys, tempfile, time

app, floor, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])

read_end, write_end = os.pipe()
xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                         "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,),
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
os.close(write_end)
number = b""
while not number.endswith(b"\n"):
    chunk = os.read(read_end, 16)
    if not chunk:
        break
    number += chunk
os.close(read_end)
display = ":" + number.decode().strip()

runtime = tempfile.mkdtemp(prefix="tintwell-bench-")
env = {k: v for k, v in os.environ.items()
       if k not in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "QT_SCALE_FACTOR", "LC_ALL",
                    "LC_MESSAGES")}
env.update(DISPLAY=display, LANG="C.UTF-8", XDG_RUNTIME_DIR=runtime)

# xev reports every window mapped on the screen as it happens.
watcher = subprocess.Popen(["stdbuf", "-oL", "xev", "-root", "-event", "substructure"],
                           env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
os.set_blocking(watcher.stdout.fileno(), False)
pending = b""


def drain():
    global pending
    while True:
        try:
            data = os.read(watcher.stdout.fileno(), 65536)
        except BlockingIOError:
            return
        if not data:
            return
        pending += data


def wait_for_map(deadline):
    global pending
    while True:
        drain()
        if b"MapNotify" in pending:
            pending = b""
            return time.monotonic()
        pending = pending[-64:]
        left = deadline - time.monotonic()
        if left <= 0:
            return None
        select.select([watcher.stdout], [], [], min(left, 0.001))


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def one_run(exe):
    drain()
    global pending
    pending = b""
    start = time.monotonic()
    proc = subprocess.Popen([exe], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    mapped = wait_for_map(start + 30)
    if mapped is None:
        proc.kill()
        proc.wait()
        raise SystemExit(f"startup.sh: {exe} mapped no window within 30 s")
    time.sleep(1.0)
    rss = rss_kib(proc.pid)
    proc.terminate()
    proc.wait()
    return (mapped - start) * 1000.0, rss / 1024.0


time.sleep(0.3)  # let xev select its events before the first run
try:
    one_run(app)  # warm the caches once; not counted
    one_run(floor)
    times = {app: [], floor: []}
    rss = {app: [], floor: []}
    for _ in range(runs):
        for exe in (app, floor):
            t, r = one_run(exe)
            times[exe].append(t)
            rss[exe].append(r)
finally:
    watcher.kill()
    watcher.wait()
    xvfb.terminate()
    xvfb.wait()
    os.rmdir(runtime) if not os.listdir(runtime) else None

t_app, t_floor = statistics.median(times[app]), statistics.median(times[floor])
r_app, r_floor = statistics.median(rss[app]), statistics.median(rss[floor])
print(f"runs: {runs} each, interleaved")
print(f"start-up to first map (median ms): tintwell {t_app:.1f}  floor {t_floor:.1f}  "
      f"ratio {t_app / t_floor:.2f}  (goal <= 1.20)")
print(f"RSS 1 s after the map (median MiB): tintwell {r_app:.1f}  floor {r_floor:.1f}  "
      f"difference {r_app - r_floor:+.1f}  (goal <= +8.0)")
print(f"tintwell start-up ms: min {min(times[app]):.1f} max {max(times[app]):.1f}; "
      f"floor: min {min(times[floor]):.1f} max {max(times[floor]):.1f}")
met = t_app / t_floor <= 1.2 and r_app - r_floor <= 8.0
print("goals met" if met else "goals NOT met")
PY
