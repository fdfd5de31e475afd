# Sourced by the guests with the camera, after guest-common.sh: mounts
# gadgetfs, starts the camera's device program and waits for uvcvideo to bind
# it. Leaves the bar's product family in $family, the device program's
# options in $auto_update_option and its process id in $device_pid;
# device_number tells the camera's USB device number, new_device_number the
# one it gets when it is enumerated anew.
mkdir -p /dev/gadget
mount -t gadgetfs gadgetfs /dev/gadget || { say "cannot mount gadgetfs"; finish fail; }

# The device program answers control requests in real time; see the README's
# note on lost control requests for why it runs pinned beside the client.
family=${RIG_FAMILY:-1}
auto_update_option=
[ "${RIG_AUTO_UPDATE:-1}" = 0 ] && auto_update_option=--no-auto-update
taskset 1 /bin/rig-uvc-device --family "$family" $auto_update_option /dev/gadget > /tmp/device.log 2>&1 &
device_pid=$!

bound=
for i in $(seq 1 300); do
    if grep -qs . /sys/class/video4linux/video*/name; then bound=yes; break; fi
    sleep 0.1
done
[ -n "$bound" ] || { say "uvcvideo did not bind the camera within 30 s"; finish fail; }
for node in /sys/class/video4linux/*; do say "${node##*/}: $(cat "$node/name")"; done

# The USB device number of the camera: a new one each time it is enumerated.
device_number() {
    for node in /sys/class/video4linux/video*; do
        cat "$(readlink -f "$node/device")/../devnum" 2>/dev/null && return
    done
}
# The camera's USB device number once it is another than $1 (the camera was
# enumerated anew), waiting at most 30 s; else the last one seen.
new_device_number() {
    number=$1
    for i in $(seq 1 300); do
        number=$(device_number)
        [ -n "$number" ] && [ "$number" != "$1" ] && break
        sleep 0.1
    done
    echo "$number"
}
