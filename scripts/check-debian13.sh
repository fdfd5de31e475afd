#!/usr/bin/env bash
# Tries the project on a fresh Debian 13 (trixie), as a new user would: builds a
# minimal trixie with debootstrap in a folder, copies this source tree into it,
# and there runs the README's set-up and the whole `make test`, the kernel rig
# included (its QEMU guests boot trixie's own kernel), then builds the Debian
# package and installs it with apt.
# Run as root: make check-debian13  (or bash scripts/check-debian13.sh)
#
# ORIA_TRIXIE_DIR  the folder (default /var/tmp/oria-trixie); its system is
#                  reused by later runs, `rm -rf` it for a fresh one
# ORIA_TRIXIE_INCREMENTAL=1  keeps the last run's build folder and copies in
#                  only the files whose content changed, for a quicker re-run
# CTEST_ARGS       further arguments to ctest, e.g. "-R kernel_rig_upgrade"
# JOBS             parallel build jobs (default: the processor count)
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
dir=${ORIA_TRIXIE_DIR:-/var/tmp/oria-trixie}
root=$dir/root
jobs=${JOBS:-$(nproc)}
CTEST_ARGS=${CTEST_ARGS:-}
log() { echo "check-debian13: $*"; }
fail() { echo "check-debian13: FAIL: $*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || fail "run as root (debootstrap and chroot need it)"
command -v debootstrap >/dev/null || fail "debootstrap is not installed (apt-get install debootstrap)"

# The Debian mirror this machine's apt uses, else deb.debian.org.
mirror() {
  local uri
  uri=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null \
    | grep -v '^\s*#' | grep -oE '(https?|file)://[^ ]*/debian/?( |$)' | grep -v security | head -1 | tr -d ' ' || true)
  echo "${uri:-http://deb.debian.org/debian}"
}

mounted=()
cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount -l "${mounted[$i]}" 2>/dev/null || true
  done
}
trap cleanup EXIT
bind() { # what where [mount options]
  mkdir -p "$2"
  mount "${@:3}" "$1" "$2"
  mounted+=("$2")
}

start=$(date +%s)
if [ ! -e "$root/.oria-bootstrapped" ]; then
  rm -rf "$root"
  mkdir -p "$dir"
  log "debootstrap --variant=minbase trixie from $(mirror)"
  debootstrap --variant=minbase trixie "$root" "$(mirror)" >"$dir/debootstrap.log" 2>&1 \
    || fail "debootstrap failed, see $dir/debootstrap.log"
  touch "$root/.oria-bootstrapped"
fi
grep -q '^VERSION_ID="13"' "$root/etc/os-release" || fail "$root is not Debian 13"

bind /proc "$root/proc" --bind
bind /sys "$root/sys" --bind
bind /dev "$root/dev" --bind
bind /dev/pts "$root/dev/pts" --bind
bind tmpfs "$root/dev/shm" -t tmpfs
bind tmpfs "$root/tmp" -t tmpfs
cp /etc/resolv.conf "$root/etc/resolv.conf"

# The tree as it is checked out (uncommitted changes included), without build
# folders, built afresh: a checkout's file times say nothing about a build
# folder made from another one.
copy_tree() { # into the given folder
  (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard | grep -zv '^build' \
    | tar --null -T - -cf -) | tar -xf - -C "$1"
}
if [ "${ORIA_TRIXIE_INCREMENTAL:-}" = 1 ] && [ -d "$root/src/oria/build" ]; then
  # A changed file is written anew, so that it is newer than what the kept
  # build made of its earlier content.
  log "copying what changed in $source_dir to /src/oria (its build folder kept)"
  rm -rf "$root/src/oria.new" && mkdir -p "$root/src/oria.new"
  copy_tree "$root/src/oria.new"
  (cd "$root/src/oria.new" && find . -type f -print0) | while IFS= read -r -d '' file; do
    if ! cmp -s "$root/src/oria.new/$file" "$root/src/oria/$file"; then
      mkdir -p "$(dirname "$root/src/oria/$file")"
      cp "$root/src/oria.new/$file" "$root/src/oria/$file"
    fi
  done
  (cd "$root/src/oria" && find . -path ./build -prune -o -type f -print0) | while IFS= read -r -d '' file; do
    [ -e "$root/src/oria.new/$file" ] || rm -f "$root/src/oria/$file"
  done
  rm -rf "$root/src/oria.new"
else
  log "copying $source_dir to /src/oria"
  rm -rf "$root/src/oria"
  mkdir -p "$root/src/oria"
  copy_tree "$root/src/oria"
fi

in_chroot() {
  chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 TERM=dumb bash -c "$1"
}

# A minimal system lacks make; the README's two commands do the rest.
log "apt-get install make, then make test (the kernel rig included)"
in_chroot "apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends make >/dev/null" \
  || fail "cannot install make"
in_chroot "cd /src/oria && make test JOBS=$jobs CTEST_ARGS=${CTEST_ARGS@Q}" >"$dir/make-test.log" 2>&1 \
  || fail "make test failed, see the end of $dir/make-test.log"

log "make package, then apt install the package"
in_chroot "cd /src/oria && make package JOBS=$jobs >/dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq ./build/velquarin-oria_*.deb \
  && dpkg-query -W velquarin-oria && oriactl --help >/dev/null && apt-get purge -y -qq velquarin-oria >/dev/null" \
  >"$dir/package.log" 2>&1 || fail "the package does not install, see $dir/package.log"

log "PASS on $(. "$root/etc/os-release" && echo "$PRETTY_NAME") in $(( ($(date +%s) - start) / 60 )) min"
