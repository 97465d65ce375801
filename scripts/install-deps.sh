#!/usr/bin/env bash
# Installs the Debian packages that building and testing Tintwell need, and only those that are
# missing; when none is, it says nothing and takes well under a second. Extra package groups can
# be named as arguments: bench, format, fuzz, leak.
set -euo pipefail

packages=(
  cmake ninja-build g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-base-private-dev qt6-qpa-plugins qt6-wayland libgl-dev libfontconfig-dev libxcb1-dev
  xvfb xdotool xclip x11-utils x11-apps imagemagick openbox
  weston wl-clipboard
  dpkg-dev file lintian man-db
  desktop-file-utils appstream fonts-dejavu-core fonts-noto-mono
  python3
  qt6-translations-l10n qt6-l10n-tools
  dbus dbus-daemon at-spi2-core python3-pyatspi gir1.2-atspi-2.0 python3-dbus python3-gi
)
for group in "$@"; do
  case "$group" in
    bench) packages+=(libbenchmark-dev libx11-dev libxdamage-dev) ;;
    format) packages+=(clang-format) ;;
    fuzz) packages+=(clang libclang-rt-14-dev) ;;
    leak) packages+=(valgrind) ;;
    *) echo "install-deps: unknown package group '$group'" >&2; exit 2 ;;
  esac
done

# One query for all of them: the package database is read once.
declare -A installed=()
while read -r name status; do
  [[ "$status" == "install ok installed" ]] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [[ -n "${installed[$p]:-}" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if ! command -v apt-get >/dev/null 2>&1; then
  echo "install-deps: apt-get not found; install these packages (or their equivalents) by hand: ${missing[*]}" >&2
  exit 1
fi

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "install-deps: not root and sudo not found; as root run: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  sudo_cmd=(sudo)
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
