#!/bin/busybox sh
# The preview guest's first process: the camera as in the camera guest, then
# the host's file system, shared read-only over virtio-9p, as the root of the
# preview client, which runs the window's preview worker with the host's own
# Qt and FFmpeg: first through PipeWire (udev, a session bus, pipewire and
# wireplumber from the host's packages), beside a second reader, until the
# camera is unplugged and plugged back in; then, those daemons ended, on the
# capture node directly. Its last line is "RIG-DONE pass" or "RIG-DONE fail";
# every wait is bounded.
KERNEL_TOPICS='usb|uvc|gadget|video|dummy|9p'
. /guest-common.sh
. /guest-camera.sh
. /guest-host.sh
. /guest-pipewire.sh
[ -x "$host$RIG_HOST_CLIENT" ] || { say "no preview client $RIG_HOST_CLIENT on the host"; finish fail; }

if [ -n "$pipewire_missing" ]; then
    say "SKIP the PipeWire checks: the host lacks$pipewire_missing (scripts/install-deps.sh installs them)"
else
    before=$(device_number)
    started=$(date +%s)
    start_pipewire
    up=$?
    capabilities=$(in_session udevadm info --query=property /dev/video0 2>/dev/null | grep ID_V4L_CAPABILITIES)
    check "pipewire: udev, a session bus, pipewire and wireplumber start" \
        "udev's database for /dev/video0: ${capabilities:-no capabilities}" [ "$up" -eq 0 ]
    rc=1
    if [ "$up" -eq 0 ]; then
        taskset 1 timeout -s KILL "${RIG_CLIENT_SECONDS:-300}" \
            $session "$RIG_HOST_CLIENT" --family "$family" --device-pid "$device_pid" \
            --pipewire /tmp/second-reader.mjpeg 2> /tmp/client.log
        rc=$?
        say "the preview client ran $(($(date +%s) - started)) s through PipeWire"
    fi
    [ "$rc" -eq 0 ] || { failed=1; show_pipewire_logs; }
    check "pipewire: the session's daemons end" "each within 10 s" stop_pipewire
    # The client unplugs the camera at its end: it comes back as a new USB
    # device, on which the preview runs directly.
    if grep -q 'replug: leaving the bus' /tmp/device.log; then
        after=$(new_device_number "$before")
        [ -n "$after" ] && [ "$after" != "$before" ] ||
            { say "the camera did not come back within 30 s after its unplug"; finish fail; }
    fi
fi

started=$(date +%s)
taskset 1 timeout -s KILL "${RIG_CLIENT_SECONDS:-300}" \
    env -i PATH=/usr/bin:/bin HOME=/tmp XDG_RUNTIME_DIR=/tmp/runtime QT_QPA_PLATFORM=offscreen \
    chroot "$host" "$RIG_HOST_CLIENT" --family "$family" --device-pid "$device_pid" 2>> /tmp/client.log
rc=$?
say "the preview client ran $(($(date +%s) - started)) s"
[ "$rc" -eq 0 ] && [ "$failed" -eq 0 ] && finish pass
[ "$rc" -eq 137 ] && say "the client did not finish within ${RIG_CLIENT_SECONDS:-300} s"
finish fail
