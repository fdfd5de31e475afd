#!/usr/bin/env bash
# Runs the kernel rig: fetches the guest kernel (cached in WORK), packs the
# initramfs with a guest's device program, client and modules, boots it under
# QEMU (TCG, one virtual CPU) and reads the verdict off its console.
# The last line is always "rig: PASS ...", "rig: FAIL ..." or "rig: SKIP ...".
#
# Guests: "camera" (the bar's camera on gadgetfs, bound by uvcvideo),
# "preview" (the same camera, with the live preview's worker run on it,
# through the host's PipeWire beside a second reader, then directly),
# "profile" (the same camera, with oriactl's profiles, `oriactl watch` across
# a replug, and the control events a v4l2-ctl change raises) and
# "upgrade" (its boot loader as a mass-storage device on FunctionFS, bound by
# usb-storage and sg, with the installed oriactl's `check` and udevadm's
# test of the udev rules on its sg node); each has its init script
# guest-init-GUEST.sh.
# The preview guest's PROGRAMs are the device program and the preview client;
# the client runs on the host's file system, shared read-only with the guest
# over virtio-9p, since Qt and FFmpeg bring hundreds of libraries.
#
# Usage: run-rig.sh WORK GUEST FAMILY PROGRAM...
# Exit status: 0 pass, 1 fail, 77 skipped (QEMU or a guest tool is missing).
# RIG_TIME_LIMIT (seconds, default 600) bounds the boot and the checks: only
# a hung guest comes near it, also on a loaded 2-core host.
# RIG_AUTO_UPDATE=0 makes the bar answer GET_INFO without the autoupdate bit,
# as many real cameras do (uvcvideo then serves some controls from its cache).
set -uo pipefail
export PATH=$PATH:/usr/sbin:/sbin   # modprobe and depmod, also for a user without them on PATH

work=${1:?usage: run-rig.sh WORK GUEST FAMILY PROGRAM...}
guest=${2:?missing GUEST}
family=${3:?missing FAMILY}
shift 3
time_limit=${RIG_TIME_LIMIT:-600}
auto_update=${RIG_AUTO_UPDATE:-1}
here=$(cd "$(dirname "$0")" && pwd)
started=$SECONDS

fail() { echo "rig: FAIL: $*"; exit 1; }

memory=512
packed=("$@")   # the programs packed into the initramfs
guest_options=
qemu_options=()
# A guest whose programs run on the host's file system: QEMU shares it
# read-only over virtio-9p (the modules for it join the guest's), and each
# program's path goes on the kernel command line as NAME=PATH, which a
# space would split.
share_host_files() {  # share_host_files NAME=FILE...
    local assignment name path
    modules="$modules virtio_pci 9pnet_virtio 9p"
    qemu_options=(-virtfs local,path=/,mount_tag=hostroot,security_model=none,readonly=on,multidevs=remap)
    for assignment in "$@"; do
        name=${assignment%%=*}
        path=$(realpath "${assignment#*=}") || fail "no such file: ${assignment#*=}"
        case $path in *[[:space:]]*) fail "a path has a space: $path" ;; esac
        guest_options="$guest_options $name=$path"
    done
}
case $guest in
    camera) modules="dummy_hcd gadgetfs uvcvideo" ;;
    preview)
        modules="dummy_hcd gadgetfs uvcvideo"
        [ $# -eq 2 ] || fail "the preview guest takes the device program and the preview client"
        packed=("$1")
        share_host_files RIG_HOST_CLIENT="$2"
        # uvcvideo maps the capture buffers FFmpeg asks for, 4 MB each.
        memory=1024
        ;;
    profile)
        # oriactl and the event client run on the host's file system, as the
        # preview client does; the device program is packed.
        modules="dummy_hcd gadgetfs uvcvideo"
        [ $# -eq 3 ] || fail "the profile guest takes the device program, oriactl and the event client"
        packed=("$1")
        share_host_files RIG_HOST_ORIACTL="$2" RIG_HOST_CLIENT="$3"
        ;;
    upgrade)
        # oriactl (its `check`) and udevadm (the udev rules on the boot
        # stages' sg nodes) run on the host's file system; the device
        # program and the client are packed.
        modules="dummy_hcd configfs libcomposite usb_f_fs usb_f_mass_storage usb-storage sd_mod sg"
        [ $# -eq 3 ] || fail "the upgrade guest takes the device program, the client and oriactl"
        packed=("$1" "$2")
        share_host_files RIG_HOST_ORIACTL="$3" RIG_HOST_RULES="$here/../../../packaging/70-velquarin-oria.rules"
        ;;
    *) fail "unknown guest $guest" ;;
esac

for tool in qemu-system-x86_64 cpio modprobe depmod apt-get dpkg-deb; do
    if ! command -v "$tool" > /dev/null; then
        echo "rig: SKIP: $tool is not installed (scripts/install-deps.sh installs it)"
        exit 77
    fi
done
[ -x /bin/busybox ] || { echo "rig: SKIP: /bin/busybox is missing (install busybox-static)"; exit 77; }

work=$work/$guest
mkdir -p "$work"
kernel=$("$here/fetch-kernel.sh" "${work%/*}/cache") || fail "cannot fetch the guest kernel"
version=$(ls "$kernel/lib/modules")
"$here/make-initramfs.sh" "$kernel" "$work/initramfs.cpio.gz" "$here/guest-init-$guest.sh" \
    "$modules" "${packed[@]}" || fail "cannot pack the initramfs"

console=$work/console-family$family-autoupdate$auto_update.log
echo "rig: booting $version under QEMU (limit ${time_limit} s), $guest guest, bar of product family $family, console in $console"
boot_started=$SECONDS
# The guest may hang; timeout ends QEMU and the verdict below says so.
timeout -k 10 "$time_limit" qemu-system-x86_64 \
    -accel tcg -cpu max -m "$memory" -smp 1 "${qemu_options[@]}" \
    -kernel "$kernel/boot/vmlinuz-$version" -initrd "$work/initramfs.cpio.gz" \
    -append "console=ttyS0 panic=-1 quiet RIG_FAMILY=$family RIG_AUTO_UPDATE=$auto_update $guest_options" \
    -display none -monitor none -serial stdio -no-reboot < /dev/null 2>&1 |
    tr -d '\r' | tee "$console"
qemu_status=${PIPESTATUS[0]}
boot_seconds=$((SECONDS - boot_started))

checks_passed=$(grep -c '^CHECK PASS' "$console")
checks_failed=$(grep -c '^CHECK FAIL' "$console")
if [ "$qemu_status" -eq 124 ] || [ "$qemu_status" -eq 137 ]; then
    fail "the guest did not finish within ${time_limit} s ($checks_passed checks passed before; console in $console)"
fi
if [ "$checks_failed" -gt 0 ]; then
    grep '^CHECK FAIL' "$console" | sed 's/^/rig: /'
    fail "$checks_failed of $((checks_passed + checks_failed)) checks failed (console in $console)"
fi
if ! grep -q '^RIG-DONE pass$' "$console" || [ "$checks_passed" -eq 0 ]; then
    reason=$(grep '^rig-guest: ' "$console" | grep -v '^rig-guest: video[0-9]*:' | head -n1)
    fail "the guest stopped before its checks were done${reason:+ (${reason#rig-guest: })} (console in $console)"
fi
echo "rig: PASS: $checks_passed checks of the $guest guest on $version, bar of product family $family (guest ${boot_seconds} s, total $((SECONDS - started)) s)"
