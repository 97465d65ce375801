#!/usr/bin/env bash
# Builds the Debian package with CPack into a temporary folder and checks it: its name, its
# control fields (Depends worked out from the program's libraries), its contents, lintian, the
# manual page, the desktop file and the metainfo inside it, and the program's --version.
# Usage: check_package.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
fail() { echo "$*"; status=1; }

cpack -G DEB -B "$work/out" --config "$build/CPackConfig.cmake" > "$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; exit 1; }
arch=$(dpkg --print-architecture)
deb="$work/out/tintwell_${version}_${arch}.deb"
[[ -f "$deb" ]] || { echo "no $(basename "$deb"); CPack made: $(cd "$work/out" && ls ./*.deb)"; exit 1; }

# Control fields.
info=$(dpkg-deb --info "$deb")
field() { dpkg-deb --field "$deb" "$1"; }
[[ "$(field Package)" == tintwell ]] || fail "Package is '$(field Package)'"
[[ "$(field Version)" == "$version" ]] || fail "Version is '$(field Version)', not $version"
[[ "$(field Architecture)" == "$arch" ]] || fail "Architecture is '$(field Architecture)'"
[[ "$(field Section)" == graphics ]] || fail "Section is '$(field Section)'"
[[ -n "$(field Maintainer)" ]] || fail "no Maintainer"
# Recommends: Qt's Wayland plugin and translations, the desktop portal, and one item that lets
# any of the portal's backends for GNOME, KDE and wlroots satisfy it.
recommends=$(field Recommends)
items=$(sed 's/ ([^)]*)//g; s/, */\n/g' <<<"$recommends")
for p in qt6-wayland qt6-translations-l10n xdg-desktop-portal; do
  grep -qxF "$p" <<<"$items" || fail "Recommends does not name $p on its own: $recommends"
done
backends=$(grep -E '(^| )xdg-desktop-portal-gnome( |$)' <<<"$items" || true)
for p in xdg-desktop-portal-gnome xdg-desktop-portal-kde xdg-desktop-portal-wlr; do
  grep -qE "(^| )$p( |\$)" <<<"$backends" \
    || fail "Recommends has no alternative list of portal backends with $p: $recommends"
done
[[ "$backends" == *" | "* ]] || fail "the portal backends in Recommends are not alternatives: $recommends"
depends=$(field Depends)
# dpkg-shlibdeps names the packages of the libraries with their minimum versions.
names=$(sed 's/ ([^)]*)//g; s/, /\n/g' <<<"$depends")
for lib in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libfontconfig1 libstdc++6; do
  grep -qxF "$lib" <<<"$names" || fail "Depends lacks $lib: $depends"
done
[[ "$depends" == *"(>= "* ]] || fail "Depends has no versions, so it was not worked out: $depends"
grep -q '^ Description: colour picker' <<<"$info" || fail "no Description in: $info"

# Contents: exactly these files, owned by root, with these modes.
expected=$(cat <<LIST
-rwxr-xr-x root/root ./usr/bin/tintwell
-rw-r--r-- root/root ./usr/share/applications/tintwell.desktop
-rw-r--r-- root/root ./usr/share/doc/tintwell/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/tintwell/copyright
-rw-r--r-- root/root ./usr/share/icons/hicolor/16x16/apps/tintwell.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/32x32/apps/tintwell.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/48x48/apps/tintwell.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/scalable/apps/tintwell.svg
-rw-r--r-- root/root ./usr/share/man/man1/tintwell.1.gz
-rw-r--r-- root/root ./usr/share/metainfo/io.github.tintwell.Tintwell.metainfo.xml
LIST
)
actual=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $1, $2, $6}' | sort -k3)
[[ "$actual" == "$expected" ]] || fail "package contents differ:
$(diff <(echo "$expected") <(echo "$actual") || true)"
dirs=$(dpkg-deb --contents "$deb" | awk '$1 ~ /^d/ && ($1 != "drwxr-xr-x" || $2 != "root/root")')
[[ -z "$dirs" ]] || fail "directories not root-owned 0755: $dirs"

# lintian: no errors (warnings and notes are printed, not fatal).
lint=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v '^running with root privileges' || true)
[[ -n "$lint" ]] && echo "$lint"
grep -q '^E:' <<<"$lint" && fail "lintian reports errors"

# The files as installed.
dpkg-deb -x "$deb" "$work/root"
root="$work/root/usr"
man_err=$(MANWIDTH=80 man --warnings -l "$root/share/man/man1/tintwell.1.gz" 2>&1 >/dev/null)
[[ -z "$man_err" ]] || fail "the manual page renders with warnings: $man_err"
page=$(MANWIDTH=80 man -l "$root/share/man/man1/tintwell.1.gz" 2>/dev/null)
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS ENVIRONMENT "EXIT STATUS"; do
  grep -q "^$section\$" <<<"$page" || fail "the manual page has no $section section"
done
for word in /SWEDISH /ENGLISH --screenshot --help --version LC_ALL LC_MESSAGES LANG; do
  grep -q -- "$word" <<<"$page" || fail "the manual page does not mention $word"
done
grep -q "Tintwell $version" <<<"$page" || fail "the manual page does not give version $version"
desktop-file-validate "$root/share/applications/tintwell.desktop" || fail "desktop file does not validate"
appstreamcli validate --no-net "$root/share/metainfo/io.github.tintwell.Tintwell.metainfo.xml" \
  > "$work/as.log" 2>&1 || { cat "$work/as.log"; fail "metainfo does not validate"; }
grep -q "<release version=\"$version\"" "$root/share/metainfo/io.github.tintwell.Tintwell.metainfo.xml" \
  || fail "metainfo release is not $version"
said=$("$root/bin/tintwell" --version)
[[ "$said" == "Tintwell $version" ]] || fail "the packaged program says '$said'"
file -b "$root/bin/tintwell" | grep -q 'stripped' && ! file -b "$root/bin/tintwell" | grep -q 'not stripped' \
  || fail "the packaged program is not stripped"

[[ $status -eq 0 ]] && echo "package $(basename "$deb") is complete"
exit $status
