#!/usr/bin/env bash
# The screen picker's overlay against its floor (capture + a bare full-screen window), under a
# private Xvfb: see bench/screen_pick_bench.cpp. Usage: screen_pick.sh BUILD_DIR [ARGS...]
set -euo pipefail
build=${1:-build}
shift || true
exe="$build/bench/screen_pick_bench"
[[ -x "$exe" ]] || { echo "screen_pick.sh: $exe is not built" >&2; exit 1; }
command -v Xvfb > /dev/null || { echo "screen_pick.sh: Xvfb is missing (scripts/install-deps.sh)" >&2; exit 1; }

exec python3 - "$exe" "$@" <<'PY'
import os, subprocess, sys, tempfile

exe, args = sys.argv[1], sys.argv[2:]
read_end, write_end = os.pipe()
xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24",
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
try:
    env = {k: v for k, v in os.environ.items()
           if k not in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "QT_SCALE_FACTOR")}
    with tempfile.TemporaryDirectory(prefix="tintwell-bench-") as runtime:
        env.update(DISPLAY=":" + number.decode().strip(), LANG="C.UTF-8",
                   XDG_RUNTIME_DIR=runtime, QT_LOGGING_RULES="qt.qpa.*=false")
        status = subprocess.run([exe, *args], env=env).returncode
finally:
    xvfb.terminate()
    xvfb.wait()
sys.exit(status)
PY
