#!/usr/bin/env bash
# Starts Tintwell; where there is no display, renders the window to a picture instead.
set -euo pipefail
exe=${1:-build/tintwell}
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  out="$(dirname "$exe")/tintwell.png"
  "$exe" --screenshot "$out"
  echo "No display found: the main window was rendered to $out"
  exit 0
fi
exec "$exe"
