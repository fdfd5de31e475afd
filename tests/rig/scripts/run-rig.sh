#!/usr/bin/env bash
# Runs the kernel rig: fetches the guest kernel (cached in WORK), packs the
# initramfs with the camera's device program and the client, boots the guest
# under QEMU (TCG, one virtual CPU) and reads the verdict off its console.
# The last line is always "rig: PASS ...", "rig: FAIL ..." or "rig: SKIP ...".
#
# Usage: run-rig.sh WORK DEVICE_PROGRAM CLIENT [FAMILY]
# Exit status: 0 pass, 1 fail, 77 skipped (QEMU or a guest tool is missing).
# RIG_TIME_LIMIT (seconds, default 300) bounds the boot and the checks.
# RIG_AUTO_UPDATE=0 makes the bar answer GET_INFO without the autoupdate bit,
# as many real cameras do (uvcvideo then serves some controls from its cache).
set -uo pipefail
export PATH=$PATH:/usr/sbin:/sbin   # modprobe and depmod, also for a user without them on PATH

work=${1:?usage: run-rig.sh WORK DEVICE_PROGRAM CLIENT [FAMILY]}
device_program=${2:?missing DEVICE_PROGRAM}
client=${3:?missing CLIENT}
family=${4:-1}
time_limit=${RIG_TIME_LIMIT:-300}
auto_update=${RIG_AUTO_UPDATE:-1}
here=$(cd "$(dirname "$0")" && pwd)
started=$SECONDS

fail() { echo "rig: FAIL: $*"; exit 1; }

for tool in qemu-system-x86_64 cpio modprobe depmod apt-get dpkg-deb; do
    if ! command -v "$tool" > /dev/null; then
        echo "rig: SKIP: $tool is not installed (scripts/install-deps.sh installs it)"
        exit 77
    fi
done
[ -x /bin/busybox ] || { echo "rig: SKIP: /bin/busybox is missing (install busybox-static)"; exit 77; }

mkdir -p "$work"
kernel=$("$here/fetch-kernel.sh" "$work/cache") || fail "cannot fetch the guest kernel"
version=$(ls "$kernel/lib/modules")
"$here/make-initramfs.sh" "$kernel" "$work/initramfs.cpio.gz" "$here/guest-init.sh" \
    "$device_program" "$client" || fail "cannot pack the initramfs"

console=$work/console-family$family-autoupdate$auto_update.log
echo "rig: booting $version under QEMU (limit ${time_limit} s), bar of product family $family, console in $console"
boot_started=$SECONDS
# The guest may hang; timeout ends QEMU and the verdict below says so.
timeout -k 10 "$time_limit" qemu-system-x86_64 \
    -accel tcg -cpu max -m 512 -smp 1 \
    -kernel "$kernel/boot/vmlinuz-$version" -initrd "$work/initramfs.cpio.gz" \
    -append "console=ttyS0 panic=-1 quiet RIG_FAMILY=$family RIG_AUTO_UPDATE=$auto_update" \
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
echo "rig: PASS: $checks_passed checks against uvcvideo of $version, bar of product family $family (guest ${boot_seconds} s, total $((SECONDS - started)) s)"
