#!/usr/bin/env bash
# The screen picker's overlay against its floor (capture + a bare full-screen window), under a
# private Xvfb: see bench/screen_pick_bench.cpp. Usage: screen_pick.sh BUILD_DIR [ARGS...]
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
xvfb = Xvfb("1920x1080")
try:
    env = {k: v for k, v in os.environ.items()
           if k not in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "QT_SCALE_FACTOR")}
    with tempfile.TemporaryDirectory(prefix="tintwell-bench-") as runtime:
        env.update(DISPLAY=xvfb.display, LANG="C.UTF-8",
                   XDG_RUNTIME_DIR=runtime, QT_LOGGING_RULES="qt.qpa.*=false")
        status = subprocess.run([exe, *args], env=env).returncode
finally:
    xvfb.stop()
sys.exit(status)
PY
