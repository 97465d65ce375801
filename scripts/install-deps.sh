#!/usr/bin/env bash
# Installs the Debian packages that building and testing Tintwell need, and only those that are
# missing; when none is, it says nothing and takes well under a second. Extra package groups can
# be named as arguments: bench, format, fuzz, leak, portal (a real wlroots desktop portal, which
# bench/sway_pick.sh times where it is installed; no test may meet it).
set -euo pipefail

packages=(
  cmake ninja-build g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-base-private-dev qt6-qpa-plugins qt6-wayland libgl-dev libfontconfig-dev libxcb1-dev
  xvfb xdotool xclip x11-utils x11-apps imagemagick openbox x11-xserver-utils
  weston wl-clipboard xwayland
  sway swaybg grim wayland-utils libwayland-dev libwayland-bin wayland-protocols libxkbcommon-dev
  dpkg-dev file lintian man-db
  desktop-file-utils appstream fonts-dejavu-core fonts-noto-mono
  python3
  qt6-translations-l10n qt6-l10n-tools
  dbus dbus-daemon at-spi2-core python3-pyatspi gir1.2-atspi-2.0 python3-dbus python3-gi
)
fuzz=
for group in "$@"; do
  case "$group" in
    bench) packages+=(libbenchmark-dev libx11-dev libxdamage-dev) ;;
    format) packages+=(clang-format) ;;
    fuzz) packages+=(clang); fuzz=1 ;;
    leak) packages+=(valgrind) ;;
    portal) packages+=(xdg-desktop-portal xdg-desktop-portal-wlr xdg-desktop-portal-gtk slurp pipewire) ;;
    *) echo "install-deps: unknown package group '$group'" >&2; exit 2 ;;
  esac
done

# Installs those of the packages named that are missing, with one query of the package database;
# says nothing when none is.
install_missing() {
  declare -A installed=()
  while read -r name status; do
    [[ "$status" == "install ok installed" ]] && installed[$name]=1
  done < <(dpkg-query -W -f='${Package} ${Status}\n' "$@" 2>/dev/null || true)
  local missing=() p
  for p in "$@"; do
    [[ -n "${installed[$p]:-}" ]] || missing+=("$p")
  done
  [[ ${#missing[@]} -eq 0 ]] && return 0

  if ! command -v apt-get >/dev/null 2>&1; then
    echo "install-deps: apt-get not found; install these packages (or their equivalents) by hand: ${missing[*]}" >&2
    exit 1
  fi

  local sudo_cmd=()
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
}

install_missing "${packages[@]}"

# The fuzz build calls the unversioned clang, the distribution's default one; its sanitizer and
# libFuzzer runtimes come in a package named after that clang's major version
# (libclang-rt-14-dev on Debian 12, libclang-rt-18-dev on Ubuntu 24.04).
if [[ -n "$fuzz" ]]; then
  clang_path=$(readlink -f "$(command -v clang)")
  if [[ "$clang_path" =~ /llvm-([0-9]+)/ ]]; then
    major=${BASH_REMATCH[1]}
  else
    major=$(clang -dumpversion | cut -d. -f1)
  fi
  [[ "$major" =~ ^[0-9]+$ ]] || { echo "install-deps: cannot tell the version of $clang_path" >&2; exit 1; }
  install_missing "libclang-rt-$major-dev"
fi
