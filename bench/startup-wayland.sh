#!/usr/bin/env bash
# Start-up time and memory of tintwell on Wayland against a bare Qt window of the same size (the
# floor), both under one Weston of their own (X11 backend inside a private Xvfb, pixman):
#   frame  from the fork to the first buffer the program's toplevel surface commits, read from
#          Weston's protocol log (WAYLAND_DEBUG=server) as the compositor receives it;
#   RSS    VmRSS one second after that frame.
# Rounds interleave the two programs, the order turning each round, so that drifts of a busy
# machine hit both alike; one warm-up run of each is not counted.
# Usage: startup-wayland.sh BUILD_DIR [ROUNDS]
# Goals, as on X11: first frame within 1.2x the floor's (medians, same run); RSS within 6 MiB of
# the floor's.
set -euo pipefail
build=${1:-build}
rounds=${2:-11}
app="$build/tintwell"
floor="$build/bench/floor_window"
for exe in "$app" "$floor"; do
  [[ -x "$exe" ]] || { echo "startup-wayland.sh: $exe is not built" >&2; exit 1; }
done
for tool in Xvfb weston python3; do
  command -v "$tool" > /dev/null || { echo "startup-wayland.sh: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done

# The private X server is the one the end-to-end tests use.
export PYTHONPATH="$(cd "$(dirname "$0")/../tests" && pwd)${PYTHONPATH:+:$PYTHONPATH}" PYTHONDONTWRITEBYTECODE=1
exec python3 - "$app" "$floor" "$rounds" <<'PY'
import os, re, select, shutil, statistics, subprocess, sys, tempfile, time
from xvfb import Xvfb

app, floor, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
work = tempfile.mkdtemp(prefix="tintwell-bench-wl-")
os.chmod(work, 0o700)

xvfb = Xvfb("1024x768")
display = xvfb.display

with open(os.path.join(work, "weston.ini"), "w") as f:
    f.write("[core]\nidle-time=0\nrequire-input=false\n"
            "[shell]\nlocking=false\nclose-animation=none\nstartup-animation=none\n"
            "focus-animation=none\npanel-position=none\n"
            "[input-method]\npath=\n")
socket = "tintwell-bench"
base = {k: v for k, v in os.environ.items()
        if k not in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY", "QT_SCALE_FACTOR",
                     "LC_ALL", "LC_MESSAGES", "DBUS_SESSION_BUS_ADDRESS")}
base.update(XDG_RUNTIME_DIR=work, LANG="C.UTF-8")
weston = subprocess.Popen(
    ["weston", "--backend=x11-backend.so", "--use-pixman", f"--socket={socket}",
     f"--config={work}/weston.ini", "--width=1024", "--height=768"],
    env=dict(base, DISPLAY=display, WAYLAND_DEBUG="server"),
    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
os.set_blocking(weston.stderr.fileno(), False)
pending = b""


def lines():
    """Weston's protocol log lines read so far, each with the time it was read."""
    global pending
    out = []
    while True:
        try:
            data = os.read(weston.stderr.fileno(), 1 << 16)
        except BlockingIOError:
            break
        if not data:
            break
        pending += data
    now = time.monotonic()
    *complete, pending = pending.split(b"\n")
    return [(now, line) for line in complete]


deadline = time.monotonic() + 30
while not os.path.exists(os.path.join(work, socket)):
    if time.monotonic() > deadline or weston.poll() is not None:
        raise SystemExit("startup-wayland.sh: weston did not start")
    time.sleep(0.05)
time.sleep(1.0)  # let the desktop shell settle
lines()

# The toplevel's surface: get_xdg_surface(new id xdg_surface@X, wl_surface@S), then
# xdg_surface@X.get_toplevel; its first frame is its first commit after a buffer is attached.
GET_XDG = re.compile(rb"get_xdg_surface\(new id xdg_surface@(\d+), wl_surface@(\d+)\)")
TOPLEVEL = re.compile(rb"xdg_surface@(\d+)\.get_toplevel\(")
ATTACH = re.compile(rb"wl_surface@(\d+)\.attach\(wl_buffer@\d+")
COMMIT = re.compile(rb"wl_surface@(\d+)\.commit\(\)")


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def one_run(exe):
    lines()
    env = dict(base, WAYLAND_DISPLAY=socket, QT_QPA_PLATFORM="wayland", NO_AT_BRIDGE="1",
               HOME=tempfile.mkdtemp(dir=work))
    start = time.monotonic()
    proc = subprocess.Popen([exe], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    xdg_to_surface, toplevels, attached = {}, set(), set()
    frame = None
    deadline = start + 30
    while frame is None:
        for at, line in lines():
            if (m := GET_XDG.search(line)):
                xdg_to_surface[m.group(1)] = m.group(2)
            elif (m := TOPLEVEL.search(line)) and m.group(1) in xdg_to_surface:
                toplevels.add(xdg_to_surface[m.group(1)])
            elif (m := ATTACH.search(line)) and m.group(1) in toplevels:
                attached.add(m.group(1))
            elif (m := COMMIT.search(line)) and m.group(1) in attached:
                frame = at
                break
        if frame is None:
            if time.monotonic() > deadline or proc.poll() is not None:
                proc.kill()
                proc.wait()
                raise SystemExit(f"startup-wayland.sh: {exe} showed no frame within 30 s")
            select.select([weston.stderr], [], [], 0.01)
    time.sleep(1.0)
    rss = rss_kib(proc.pid)
    proc.terminate()
    proc.wait()
    lines()
    return (frame - start) * 1000.0, rss / 1024.0


try:
    one_run(app)  # warm the caches once; not counted
    one_run(floor)
    times = {app: [], floor: []}
    rss = {app: [], floor: []}
    for r in range(rounds):
        for exe in ((app, floor) if r % 2 == 0 else (floor, app)):
            t, m = one_run(exe)
            times[exe].append(t)
            rss[exe].append(m)
finally:
    weston.terminate()
    weston.wait()
    xvfb.stop()
    shutil.rmtree(work, ignore_errors=True)

t_app, t_floor = statistics.median(times[app]), statistics.median(times[floor])
r_app, r_floor = statistics.median(rss[app]), statistics.median(rss[floor])
print(f"Wayland (Weston {subprocess.run(['weston', '--version'], capture_output=True, text=True).stdout.split()[-1]}, "
      f"pixman), rounds: {rounds}, interleaved")
print(f"start-up to first frame (median ms): tintwell {t_app:.1f}  floor {t_floor:.1f}  "
      f"ratio {t_app / t_floor:.2f}  (goal <= 1.20)")
print(f"RSS 1 s after the frame (median MiB): tintwell {r_app:.1f}  floor {r_floor:.1f}  "
      f"difference {r_app - r_floor:+.1f}  (goal <= +6.0)")
print(f"tintwell first frame ms: min {min(times[app]):.1f} max {max(times[app]):.1f}; "
      f"floor: min {min(times[floor]):.1f} max {max(times[floor]):.1f}")
met = t_app / t_floor <= 1.2 and r_app - r_floor <= 6.0
print("goals met" if met else "goals NOT met")
PY
