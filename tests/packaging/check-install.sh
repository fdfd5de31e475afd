#!/usr/bin/env bash
# The install tree of a built folder: every file in its place, the menu entry
# valid, the completion readable by bash, and the installed oriactl working.
# Usage: check-install.sh BUILD_DIR
set -euo pipefail
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "check-install: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$root/usr" >/dev/null
expected=(
  bin/oria bin/oriactl
  share/velquarin-oria/zh_tr.qm
  share/applications/velquarin-oria.desktop
  share/icons/hicolor/scalable/apps/velquarin-oria.svg
  lib/udev/rules.d/70-velquarin-oria.rules
  share/bash-completion/completions/oriactl
  share/man/man1/oria.1.gz share/man/man1/oriactl.1.gz
  share/doc/velquarin-oria/copyright share/doc/velquarin-oria/changelog.gz
  lib/systemd/user/velquarin-oria-watch.service
  share/man/man1/oriactl.1.gz
  lib/systemd/user/velquarin-oria-watch.service
)
for size in 16 24 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/velquarin-oria.png")
done
for file in "${expected[@]}"; do
  [ -s "$root/usr/$file" ] || fail "missing $file"
done
[ -x "$root/usr/bin/oriactl" ] || fail "oriactl is not executable"
# A PNG's width is the big-endian word at byte 16.
width=$(od -An -tu1 -j16 -N4 "$root/usr/share/icons/hicolor/48x48/apps/velquarin-oria.png" | awk '{print $1*16777216+$2*65536+$3*256+$4}')
[ "$width" = 48 ] || fail "the 48x48 icon is $width pixels wide"

desktop-file-validate "$root/usr/share/applications/velquarin-oria.desktop" || fail "invalid menu entry"
grep -qx 'Icon=velquarin-oria' "$root/usr/share/applications/velquarin-oria.desktop" || fail "menu entry without the icon"
bash -n "$root/usr/share/bash-completion/completions/oriactl" || fail "completion is not valid bash"
for page in oria oriactl; do
  gzip -t "$root/usr/share/man/man1/$page.1.gz" || fail "damaged man page $page"
done
# The profile keeper at login: the user unit runs the installed oriactl, and
# the autostart entry (beside /usr, in etc/) is a valid one for the same.
grep -qx 'ExecStart=/usr/bin/oriactl watch' "$root/usr/lib/systemd/user/velquarin-oria-watch.service" \
  || fail "the user unit does not run oriactl watch"
grep -qx 'WantedBy=default.target' "$root/usr/lib/systemd/user/velquarin-oria-watch.service" \
  || fail "the user unit is not started at login"
autostart="$root/etc/xdg/autostart/velquarin-oria-watch.desktop"
[ -s "$autostart" ] || fail "missing etc/xdg/autostart/velquarin-oria-watch.desktop"
desktop-file-validate "$autostart" || fail "invalid autostart entry"
grep -qx 'Exec=oriactl watch' "$autostart" || fail "the autostart entry does not run oriactl watch"

mkdir "$root/home"
HOME="$root/home" XDG_CONFIG_HOME="$root/home/.config" "$root/usr/bin/oriactl" --simulate list >"$root/list.txt" \
  || fail "installed oriactl --simulate list failed"
[ "$(wc -l <"$root/list.txt")" = 1 ] || fail "installed oriactl lists $(wc -l <"$root/list.txt") bars"
echo "check-install: ok"
