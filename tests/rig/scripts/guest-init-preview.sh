#!/bin/busybox sh
# The preview guest's first process: the camera as in the camera guest, then
# the host's file system, shared read-only over virtio-9p, as the root of the
# preview client, which runs the window's preview worker on the capture node
# with the host's own Qt and FFmpeg. Its last line is "RIG-DONE pass" or
# "RIG-DONE fail"; every wait is bounded.
KERNEL_TOPICS='usb|uvc|gadget|video|dummy|9p'
. /guest-common.sh
. /guest-camera.sh
. /guest-host.sh
[ -x "$host$RIG_HOST_CLIENT" ] || { say "no preview client $RIG_HOST_CLIENT on the host"; finish fail; }

started=$(date +%s)
taskset 1 timeout -s KILL "${RIG_CLIENT_SECONDS:-300}" \
    env -i PATH=/usr/bin:/bin HOME=/tmp XDG_RUNTIME_DIR=/tmp/runtime QT_QPA_PLATFORM=offscreen \
    chroot "$host" "$RIG_HOST_CLIENT" --family "$family" --device-pid "$device_pid" 2> /tmp/client.log
rc=$?
say "the preview client ran $(($(date +%s) - started)) s"
[ "$rc" -eq 0 ] && finish pass
[ "$rc" -eq 137 ] && say "the client did not finish within ${RIG_CLIENT_SECONDS:-300} s"
finish fail
