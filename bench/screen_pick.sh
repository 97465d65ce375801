#!/usr/bin/env bash
# The screen picker's overlay against its floor (capture + a bare full-screen window), under a
# private Xvfb: see bench/screen_pick_bench.cpp. Runs twice: on one monitor (1920x1080), then on
# two RandR monitors side by side (1920x1080 and a shorter 1280x1024, as a laptop with an
# external screen). Usage: screen_pick.sh BUILD_DIR [ARGS...]
set -euo pipefail
build=${1:-build}
shift || true
exe="$build/bench/screen_pick_bench"
[[ -x "$exe" ]] || { echo "screen_pick.sh: $exe is not built" >&2; exit 1; }
command -v Xvfb > /dev/null || { echo "screen_pick.sh: Xvfb is missing (scripts/install-deps.sh)" >&2; exit 1; }

# The private X server is the one the end-to-end tests use.
export PYTHONPATH="$(cd "$(dirname "$0")/../tests" && pwd)${PYTHONPATH:+:$PYTHONPATH}" PYTHONDONTWRITEBYTECODE=1
exec python3 - "$exe" "$@" <<'PY'
import os, subprocess, sys, tempfile
from xvfb import Xvfb

exe, args = sys.argv[1], sys.argv[2:]
LAYOUTS = (
    ("one monitor", "1920x1080", []),
    ("two monitors", "3200x1080", [["LEFT", "1920/508x1080/286+0+0", "screen"],
                                   ["RIGHT", "1280/339x1024/271+1920+0", "none"]]),
)
status = 0
for name, size, monitors in LAYOUTS:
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
            status = subprocess.run([exe, *args], env=env).returncode or status
    finally:
        xvfb.stop()
sys.exit(status)
PY
