#!/usr/bin/env bash
# Installs a build into a temporary prefix and checks that every file a desktop needs is there.
# Usage: check_install.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" > "$prefix.log" 2>&1 || { cat "$prefix.log"; rm -f "$prefix.log"; exit 1; }
rm -f "$prefix.log"

status=0
expect() {
  if [[ ! -f "$prefix/$1" ]]; then
    echo "missing: $1"
    status=1
  fi
}
expect bin/tintwell
for size in 16 32 48; do
  f=share/icons/hicolor/${size}x${size}/apps/tintwell.png
  expect "$f"
  if [[ -f "$prefix/$f" ]]; then
    # Width and height from the PNG header (big-endian, bytes 16 to 23).
    dims=$(od -An -tu1 -j16 -N8 "$prefix/$f" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}')
    [[ "$dims" == "${size}x${size}" ]] || { echo "$f is $dims, not ${size}x${size}"; status=1; }
  fi
done
expect share/icons/hicolor/scalable/apps/tintwell.svg
expect share/applications/tintwell.desktop
expect share/metainfo/io.github.tintwell.Tintwell.metainfo.xml
expect share/man/man1/tintwell.1.gz
expect share/doc/tintwell/copyright

[[ -x "$prefix/bin/tintwell" ]] || { echo "bin/tintwell is not executable"; status=1; }
if [[ -x "$prefix/bin/tintwell" ]]; then
  said=$("$prefix/bin/tintwell" --version)
  [[ "$said" == "Tintwell $version" ]] || { echo "installed binary says '$said'"; status=1; }
fi
grep -qx 'Icon=tintwell' "$prefix/share/applications/tintwell.desktop" || { echo "desktop file names another icon"; status=1; }
grep -qx 'Exec=tintwell' "$prefix/share/applications/tintwell.desktop" || { echo "desktop file runs another program"; status=1; }

[[ $status -eq 0 ]] && echo "installed layout is complete"
exit $status
