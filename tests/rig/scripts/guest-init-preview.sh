#!/bin/busybox sh
# The preview guest's first process: the camera as in the camera guest, then
# the host's file system, shared read-only over virtio-9p, as the root of the
# preview client, which runs the window's preview worker on the capture node
# with the host's own Qt and FFmpeg. Its last line is "RIG-DONE pass" or
# "RIG-DONE fail"; every wait is bounded.
KERNEL_TOPICS='usb|uvc|gadget|video|dummy|9p'
. /guest-common.sh
. /guest-camera.sh

host=/host
mkdir -p "$host"
mount -t 9p -o trans=virtio,version=9p2000.L,ro,cache=loose,msize=512000 hostroot "$host" ||
    { say "cannot mount the host's file system"; finish fail; }
[ -x "$host$RIG_HOST_CLIENT" ] || { say "no preview client $RIG_HOST_CLIENT on the host"; finish fail; }
# The client's folder, held before a writable /tmp covers the host's: a
# checkout under /tmp is put back in place below.
client_dir=${RIG_HOST_CLIENT%/*}
mkdir -p /client && mount -o bind "$host$client_dir" /client || { say "cannot hold the client's folder"; finish fail; }
# The guest's own devices, kernel views and a writable /tmp in place of the host's.
{ mount -t devtmpfs devtmpfs "$host/dev" && mount -t proc proc "$host/proc" &&
  mount -t sysfs sysfs "$host/sys" && mount -t tmpfs tmpfs "$host/tmp"; } ||
    { say "cannot mount the client's file systems"; finish fail; }
case $client_dir in
    /tmp/*) { mkdir -p "$host$client_dir" && mount -o bind /client "$host$client_dir"; } ||
                { say "cannot put the client's folder back under /tmp"; finish fail; } ;;
esac
mkdir -m 0700 "$host/tmp/runtime"

started=$(date +%s)
taskset 1 timeout -s KILL "${RIG_CLIENT_SECONDS:-300}" \
    env -i PATH=/usr/bin:/bin HOME=/tmp XDG_RUNTIME_DIR=/tmp/runtime QT_QPA_PLATFORM=offscreen \
    chroot "$host" "$RIG_HOST_CLIENT" --family "$family" --device-pid "$device_pid" 2> /tmp/client.log
rc=$?
say "the preview client ran $(($(date +%s) - started)) s"
[ "$rc" -eq 0 ] && finish pass
[ "$rc" -eq 137 ] && say "the client did not finish within ${RIG_CLIENT_SECONDS:-300} s"
finish fail
