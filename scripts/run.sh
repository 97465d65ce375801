#!/usr/bin/env bash
# Starts Tintwell; where there is no display to open, renders the window to a picture instead.
set -euo pipefail
exe=${1:-build/tintwell}

no_display=false
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  no_display=true
elif [[ -z "${WAYLAND_DISPLAY:-}" ]] && command -v xdpyinfo > /dev/null \
     && ! xdpyinfo > /dev/null 2>&1; then
  no_display=true
fi

if $no_display; then
  out="$(dirname "$exe")/tintwell.png"
  "$exe" --screenshot "$out"
  echo "No display found: the main window was rendered to $out"
  exit 0
fi
exec "$exe"
