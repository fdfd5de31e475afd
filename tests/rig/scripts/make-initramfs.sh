#!/usr/bin/env bash
# Packs the guest's initramfs: busybox, the guest init script, the given
# programs with the shared libraries they load, and exactly the kernel modules
# the guest needs (those named and what they depend on), in load order, so the
# guest loads them with plain insmod.
#
# Usage: make-initramfs.sh KERNEL_TREE OUTPUT INIT_SCRIPT "MODULE..." PROGRAM...
set -euo pipefail

tree=${1:?usage: make-initramfs.sh KERNEL_TREE OUTPUT INIT_SCRIPT "MODULE..." PROGRAM...}
output=${2:?missing OUTPUT}
init_script=${3:?missing INIT_SCRIPT}
modules=${4:?missing MODULE list}
shift 4

log() { echo "rig: $*" >&2; }

version=$(ls "$tree/lib/modules")
busybox=/bin/busybox   # from busybox-static: the guest has no other libraries for it
if ! [ -x "$busybox" ]; then
    log "busybox is missing (install busybox-static)"
    exit 1
fi

root=$(mktemp -d "${output%/*}/initramfs.XXXXXX")
trap 'rm -rf "$root"' EXIT
# The guest's "/": mktemp makes it 0700, which would shut out its other users.
chmod 0755 "$root"
mkdir -p "$root"/{bin,sbin,proc,sys,dev,tmp,modules}
cp "$busybox" "$root/bin/busybox"
install -m 0755 "$init_script" "$root/init"
# The helpers the init scripts source (guest-common.sh, guest-camera.sh).
for helper in "$(dirname "$init_script")"/guest-*.sh; do
    case ${helper##*/} in guest-init-*) ;; *) install -m 0644 "$helper" "$root/${helper##*/}" ;; esac
done

# Modules in load order, each once.
n=0
for module in $modules; do
    modprobe -d "$tree" -S "$version" --show-depends "$module" | while read -r verb path _; do
        [ "$verb" = insmod ] || continue
        # Debian 13 compresses its modules; busybox's insmod takes them plain.
        name=$(basename "$path"); name=${name%.xz}; name=${name%.zst}; name=${name%.gz}
        ls "$root/modules" | grep -q -- "-$name\$" && continue
        n=$(ls "$root/modules" | wc -l)
        target=$root/modules/$(printf '%02d' "$n")-$name
        case $path in
            *.xz) xz -dc "$path" > "$target" ;;
            *.zst) zstd -qdc "$path" > "$target" ;;
            *.gz) gzip -dc "$path" > "$target" ;;
            *) cp "$path" "$target" ;;
        esac
    done
done
log "guest modules: $(ls "$root/modules" | tr '\n' ' ')"

# Programs and the shared libraries (with the loader) they need.
for program in "$@"; do
    cp "$program" "$root/bin/"
    # ldd fails on a static program: it needs nothing.
    libraries=$(ldd "$program" 2>/dev/null | grep -o '/[^ ]*' || true)
    for lib in $libraries; do
        mkdir -p "$root$(dirname "$lib")"
        cp -L "$lib" "$root$lib"
    done
done

(cd "$root" && find . | cpio -o -H newc --quiet | gzip -1) > "$output.tmp"
mv "$output.tmp" "$output"
log "initramfs $(du -h "$output" | cut -f1) in $output"
