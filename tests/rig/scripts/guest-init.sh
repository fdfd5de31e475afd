#!/bin/busybox sh
# The rig guest's first process: loads the USB gadget and video modules, starts
# the camera's device program on gadgetfs, waits for uvcvideo to bind it, runs
# the client's checks and powers off. Its last line is "RIG-DONE pass" or
# "RIG-DONE fail"; every wait is bounded.
/bin/busybox --install -s /bin
export PATH=/bin:/sbin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mount -t tmpfs tmpfs /tmp

say() { echo "rig-guest: $*"; }
finish() {
    if [ "$1" != pass ]; then
        say "client log (last lines):"
        tail -n 40 /tmp/client.log 2>/dev/null
        say "device program log (last lines):"
        tail -n 40 /tmp/device.log 2>/dev/null
        say "kernel messages about USB and video:"
        dmesg | grep -iE 'usb|uvc|gadget|video|dummy' | tail -n 30
    fi
    echo "RIG-DONE $1"
    poweroff -f
}

for module in /modules/*.ko; do
    insmod "$module" || { say "cannot load $module"; finish fail; }
done
mkdir -p /dev/gadget
mount -t gadgetfs gadgetfs /dev/gadget || { say "cannot mount gadgetfs"; finish fail; }

# The device program answers control requests in real time; see the README's
# note on lost control requests for why it runs pinned beside the client.
family=${RIG_FAMILY:-1}
auto_update_option=
[ "${RIG_AUTO_UPDATE:-1}" = 0 ] && auto_update_option=--no-auto-update
taskset 1 /bin/rig-uvc-device --family "$family" $auto_update_option /dev/gadget > /tmp/device.log 2>&1 &

bound=
for i in $(seq 1 300); do
    if grep -qs . /sys/class/video4linux/video*/name; then bound=yes; break; fi
    sleep 0.1
done
[ -n "$bound" ] || { say "uvcvideo did not bind the camera within 30 s"; finish fail; }
for node in /sys/class/video4linux/*; do say "${node##*/}: $(cat "$node/name")"; done

# The console gets the verdicts; the program's own log lines go to a file.
taskset 1 timeout -s KILL "${RIG_CLIENT_SECONDS:-180}" /bin/rig-client --family "$family" $auto_update_option 2> /tmp/client.log
rc=$?
[ "$rc" -eq 0 ] && finish pass
[ "$rc" -eq 137 ] && say "the client did not finish within ${RIG_CLIENT_SECONDS:-180} s"
finish fail
