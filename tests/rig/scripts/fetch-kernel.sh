#!/usr/bin/env bash
# Fetches the guest kernel: the Debian linux-image package that linux-image-amd64
# points at today, downloaded with apt-get and unpacked (never installed) into
# CACHE/kernel-VERSION, with its module index rebuilt there by depmod.
# A complete earlier unpack is reused, so repeated runs do not download again.
#
# Usage: fetch-kernel.sh CACHE      prints the unpacked tree's path on stdout
set -euo pipefail

cache=${1:?usage: fetch-kernel.sh CACHE}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)

log() { echo "rig: $*" >&2; }

# linux-image-amd64 depends on exactly one versioned image package.
package=$(apt-cache depends linux-image-amd64 2>/dev/null |
          sed -n 's/^ *Depends: \(linux-image-[0-9][^ ]*-amd64\)$/\1/p' | head -n1)
if [ -z "$package" ]; then
    # The package lists may be missing on a fresh machine.
    log "refreshing the package lists to find the guest kernel"
    timeout 600 apt-get update -qq >&2 || true
    package=$(apt-cache depends linux-image-amd64 2>/dev/null |
              sed -n 's/^ *Depends: \(linux-image-[0-9][^ ]*-amd64\)$/\1/p' | head -n1)
fi
if [ -z "$package" ]; then
    log "cannot find the guest kernel package (apt-cache depends linux-image-amd64 names none)"
    exit 1
fi
version=${package#linux-image-}
tree=$cache/kernel-$version

if [ -f "$tree/.complete" ]; then
    echo "$tree"
    exit 0
fi

log "downloading $package"
rm -rf "$tree" "$cache/download"
mkdir -p "$cache/download"
# apt's download sandbox user cannot write into a root-owned build folder.
(cd "$cache/download" && timeout 600 apt-get download -o APT::Sandbox::User=root "$package" >&2) ||
    { log "cannot download $package"; exit 1; }
deb=$(ls "$cache/download"/"$package"_*.deb)
mkdir -p "$tree"
dpkg-deb -x "$deb" "$tree"
rm -rf "$cache/download"

# Debian 13's package keeps its modules under usr/lib/modules (merged /usr),
# Debian 12's under lib/modules: the tree gets the merged layout's link, so
# depmod, modprobe and the initramfs read lib/modules/VERSION in either.
if [ ! -e "$tree/lib" ] && [ -d "$tree/usr/lib/modules/$version" ]; then
    ln -s usr/lib "$tree/lib"
fi
if [ ! -f "$tree/boot/vmlinuz-$version" ] || [ ! -d "$tree/lib/modules/$version" ]; then
    log "the unpacked $package has no boot/vmlinuz-$version, nor lib/modules/$version or usr/lib/modules/$version"
    exit 1
fi
depmod -b "$tree" "$version"
touch "$tree/.complete"
echo "$tree"
