#!/usr/bin/env bash
# The Debian package CPack builds: its name, contents, maintainer script and
# the run-time dependencies it declares; where lintian is installed, Debian's
# own checks (pedantic ones too): no error or warning, and every binary hardened.
# Usage: check-package.sh BUILD_DIR [FORTIFIED]
# FORTIFIED "no": the build leaves out the fortified libc calls on purpose
# (sanitizer and Debug builds), so lintian's tag for them is not a fault.
set -euo pipefail
build=$1
fortified=${2:-yes}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "check-package: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$out" >/dev/null) || fail "cpack failed"
deb=$(ls "$out"/velquarin-oria_*_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no velquarin-oria_VERSION_ARCH.deb"

contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/oria ./usr/bin/oriactl ./usr/share/velquarin-oria/zh_tr.qm \
            ./usr/share/applications/velquarin-oria.desktop ./usr/share/icons/hicolor/256x256/apps/velquarin-oria.png \
            ./usr/lib/udev/rules.d/70-velquarin-oria.rules ./usr/share/bash-completion/completions/oriactl \
            ./usr/share/man/man1/oria.1.gz ./usr/share/man/man1/oriactl.1.gz \
            ./usr/share/doc/velquarin-oria/copyright ./usr/share/doc/velquarin-oria/changelog.gz \
            ./usr/lib/systemd/user/velquarin-oria-watch.service ./etc/xdg/autostart/velquarin-oria-watch.desktop; do
  grep -q " $file\$" <<<"$contents" || fail "package lacks $file"
done
if grep -q -e ' ./usr/bin/oria-sim$' -e '/tests/' <<<"$contents"; then
  fail "package carries the simulator or tests"
fi

# The libraries' packages are whatever dpkg-shlibdeps finds for the binaries
# on this release (libqt6core6 or libqt5core5t64, libavformat59 or 61, ...),
# never names written down for one release.
depends=$(dpkg-deb -f "$deb" Depends)
entries=$(sed 's/, */\n/g' <<<"$depends")
unpacked=$out/unpacked
dpkg-deb -x "$deb" "$unpacked"
mkdir -p "$unpacked/debian" && touch "$unpacked/debian/control"
scanned=$(cd "$unpacked" && dpkg-shlibdeps -O usr/bin/oria usr/bin/oriactl 2>/dev/null) \
  || fail "dpkg-shlibdeps cannot scan the packaged binaries"
scanned=$(sed -e 's/^shlibs:Depends=//' -e 's/, */\n/g' <<<"$scanned")
while read -r entry; do
  grep -qxF "$entry" <<<"$entries" || fail "Depends lacks the scanned '$entry': $depends"
done <<<"$scanned"
for library in 'libqt[56]widgets' 'libqt[56]core' 'libavformat[0-9]' 'libavcodec[0-9]' 'libswscale[0-9]' \
               'libudev1' 'libasound2' 'libarchive1[0-9]'; do
  grep -q "^$library" <<<"$scanned" || fail "the scanned dependencies lack $library: $depends"
done
grep -qxF 'udev' <<<"$entries" || fail "Depends lacks 'udev': $depends"
# The package is read in the program (libarchive): no archive tool.
if grep -q '7zip' <<<"$entries"; then
  fail "Depends names an archive tool: $depends"
fi
if grep -q 'oria-sg-helper' <<<"$contents" || dpkg-deb -I "$deb" postinst | grep -q setcap; then
  fail "package carries a privileged helper or gives a capability"
fi
dpkg-deb -I "$deb" postinst | grep -q 'deb-systemd-helper --user enable velquarin-oria-watch.service' \
  || fail "postinst does not enable the profile keeper for the users"
dpkg-deb -I "$deb" postinst | grep -q 'udevadm trigger --subsystem-match=usb ' \
  || fail "postinst does not apply the power rule to the bars already plugged in"
dpkg-deb -I "$deb" conffiles | grep -qx '/etc/xdg/autostart/velquarin-oria-watch.desktop' \
  || fail "the autostart entry is not a conffile"
if command -v lintian >/dev/null 2>&1; then
  # Informational, experimental and pedantic tags too: the hardening ones
  # are among them.
  report=$(lintian --display-info --display-experimental --pedantic --tag-display-limit 0 "$deb" 2>&1 \
    | grep -v 'running with root privileges') || true
  if [ "$fortified" = no ]; then
    report=$(grep -v ': hardening-no-fortify-functions ' <<<"$report" || true)
  fi
  if grep -E '^[EW]: |: (hardening-no-|no-manual-page)' <<<"$report"; then
    fail "lintian: $(grep -cE '^E: ' <<<"$report") errors, $(grep -cE '^W: ' <<<"$report") warnings"
  fi
  checked="lintian without errors or warnings"
else
  checked="lintian is not installed: Debian's checks skipped"
fi
echo "check-package: ok ($(du -k "$deb" | cut -f1) KiB, $checked)"
