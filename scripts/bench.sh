#!/usr/bin/env bash
# Runs every benchmark program of a build folder.
set -euo pipefail
build=${1:-build}
status=0
for b in "$build"/bench/bench_*; do
  [[ -x "$b" && -f "$b" ]] || continue
  echo "== $(basename "$b")"
  QT_QPA_PLATFORM=offscreen "$b" || status=1
done
for s in bench/*.sh; do
  [[ -f "$s" ]] || continue
  echo "== $(basename "$s")"
  bash "$s" "$build" || status=1
done
exit $status
