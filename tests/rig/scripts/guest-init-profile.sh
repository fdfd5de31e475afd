#!/bin/busybox sh
# The profile guest's first process: the camera as in the camera guest, then
# the host's file system (shared read-only over virtio-9p) as the root of
# oriactl and the event client. oriactl changes the bar and saves its default
# profile; `oriactl watch` runs; the camera leaves the bus (its device
# program ends) and comes back with its power-on settings, and the profile
# must be back. Then the event client subscribes to the capture node's
# control events and v4l2-ctl changes the zoom. Its last line is
# "RIG-DONE pass" or "RIG-DONE fail"; every wait is bounded.
KERNEL_TOPICS='usb|uvc|gadget|video|dummy|9p'
. /guest-common.sh
. /guest-camera.sh
. /guest-host.sh

# The camera again, as plugged in anew: a fresh device program.
start_camera() {
    taskset 1 /bin/rig-uvc-device --family "$family" $auto_update_option /dev/gadget >> /tmp/device.log 2>&1 &
    device_pid=$!
    for i in $(seq 1 300); do
        grep -qs . /sys/class/video4linux/video*/name && return 0
        sleep 0.1
    done
    say "uvcvideo did not bind the camera again within 30 s"
    finish fail
}

failed=0
check() {  # check NAME DETAIL COMMAND...: one verdict line for the host
    name=$1 detail=$2
    shift 2
    if "$@"; then echo "CHECK PASS $name: $detail"; else echo "CHECK FAIL $name: $detail"; failed=1; fi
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

# The keeper, as the user service runs it.
$session "$RIG_HOST_ORIACTL" watch > /tmp/watch.out 2>> /tmp/client.log &
watch_pid=$!
sleep 2
kill -TERM "$device_pid"
gone=
for i in $(seq 1 100); do
    if ! grep -qs . /sys/class/video4linux/video*/name; then gone=yes; break; fi
    sleep 0.1
done
check "profile: the camera leaves the bus" "device program ended" [ -n "$gone" ]
start_camera
applied=
for i in $(seq 1 300); do
    if grep -qs "applied the default profile" "$host/tmp/.kv/kv.log"; then applied=yes; break; fi
    sleep 0.1
done
check "profile: oriactl watch applies the default profile when the bar comes back" \
    "$(grep -h 'profile:' "$host/tmp/.kv/kv.log" 2>/dev/null | tail -n1 | sed 's/.*profile: //')" [ -n "$applied" ]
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
