#!/bin/busybox sh
# The profile guest's first process: the camera as in the camera guest, then
# the host's file system (shared read-only over virtio-9p) as the root of
# oriactl and the event client. oriactl changes the bar and saves its default
# profile; `oriactl watch` runs; the camera is unplugged and plugged back in
# (it leaves the bus and comes back at its power-on settings), and the
# profile must be back. Then the event client subscribes to the capture node's
# control events and v4l2-ctl changes the zoom. Its last line is
# "RIG-DONE pass" or "RIG-DONE fail"; every wait is bounded.
KERNEL_TOPICS='usb|uvc|gadget|video|dummy|9p'
. /guest-common.sh
. /guest-camera.sh
. /guest-host.sh

# How many times the keeper has applied the default profile so far, and its last word.
applications() { grep -cs "applied the default profile" "$host/tmp/.kv/kv.log"; }
keeper_said() { grep -hs 'profile:' "$host/tmp/.kv/kv.log" | tail -n1 | sed 's/.*profile: //'; }
wait_for_applications() {  # wait_for_applications COUNT: bounded by 60 s
    for i in $(seq 1 600); do
        [ "$(applications)" -ge "$1" ] && return
        sleep 0.1
    done
}

# The programs run as in a user's session: their own HOME, runtime folder,
# no display. Their standard error goes to the client log; each is bounded.
session="env -i PATH=/usr/bin:/bin HOME=/tmp XDG_RUNTIME_DIR=/tmp/runtime QT_QPA_PLATFORM=offscreen chroot $host"
oriactl() { timeout -s KILL 60 $session "$RIG_HOST_ORIACTL" "$@" 2>> /tmp/client.log; }
has() { oriactl show --json | grep -q "\"$1\": $2,*$"; }

count=$(oriactl list | wc -l)
check "profile: oriactl lists the bar" "$count bar(s) of product family $family" [ "$count" = 1 ]
check "profile: oriactl sets zoom, brightness and mirror" "each read back" oriactl set zoom 300 brightness 140 mirror on
saved=$(oriactl profile save)
check "profile: oriactl saves the default profile" "$saved" [ -n "$saved" ]

# The keeper, as the user service runs it: it applies the profile to the
# bar that is there when it starts, then waits for bars to come.
$session "$RIG_HOST_ORIACTL" watch > /tmp/watch.out 2>> /tmp/client.log &
watch_pid=$!
wait_for_applications 1
check "profile: oriactl watch applies the default profile to the bar there when it starts" \
    "$(keeper_said)" [ "$(applications)" -ge 1 ]

# A real replug: the device program takes the camera off the bus (its
# controller's soft_connect), the bar loses power and comes back at its
# power-on settings, and the host enumerates it anew.
before=$(device_number)
kill -HUP "$device_pid"
after=$(new_device_number "$before")
check "profile: the camera leaves the bus and is enumerated anew" "USB device $before, then $after" \
    [ -n "$after" -a "$after" != "$before" ]
check "profile: the bar comes back at its power-on settings" \
    "$(grep -h 'power cycled' /tmp/device.log)" grep -q 'power cycled' /tmp/device.log
wait_for_applications 2
check "profile: oriactl watch applies the default profile when the bar comes back" \
    "$(keeper_said)" [ "$(applications)" -ge 2 ]
check "profile: zoom is back on the real uvcvideo" "300" has zoom 300
check "profile: brightness is back" "140" has brightness 140
check "profile: mirror is back (extension unit)" "on" has mirror 1
kill -INT "$watch_pid" 2>/dev/null
sleep 1
kill -KILL "$watch_pid" 2>/dev/null

# Control events: a change made by another program reaches a subscribed handle.
rm -f "$host/tmp/ready"
timeout -s KILL 90 $session "$RIG_HOST_CLIENT" --ready /tmp/ready --expect-zoom 250 2>> /tmp/client.log &
client_pid=$!
for i in $(seq 1 300); do [ -e "$host/tmp/ready" ] && break; sleep 0.1; done
node=$(for n in /sys/class/video4linux/video*; do [ "$(cat "$n/index")" = 0 ] && echo "/dev/${n##*/}" && break; done)
if [ -x "$host/usr/bin/v4l2-ctl" ]; then
    setter="v4l2-ctl --set-ctrl zoom_absolute=250 on $node"
    timeout -s KILL 30 $session /usr/bin/v4l2-ctl -d "$node" --set-ctrl zoom_absolute=250 2>> /tmp/client.log
else
    setter="oriactl set zoom 250 (v4l2-ctl is not installed)"
    oriactl set zoom 250
fi
say "changed by $setter"
wait "$client_pid" || failed=1

[ "$failed" -eq 0 ] && finish pass
finish fail
