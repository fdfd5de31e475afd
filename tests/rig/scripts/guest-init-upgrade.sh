#!/bin/busybox sh
# The upgrade guest's first process: loads the USB gadget and mass-storage
# modules, presents the simulated bar's boot loader as a USB mass-storage
# device on FunctionFS, waits for usb-storage and sg to bind it and runs the
# client's checks: the transport and the script runner on u-Boot (also as a
# user, with and without access to the node), then the program's upgrade
# worker recovering a bar from ROM and one from the Updater, each walking to
# u-Boot across a new enumeration. Powers off; its last line is
# "RIG-DONE pass" or "RIG-DONE fail"; every wait is bounded.
KERNEL_TOPICS='usb|scsi|sg|gadget|ffs|dummy'
. /guest-common.sh
# The kernel waits a second before it scans a new disk by default.
echo 0 > /sys/module/usb_storage/parameters/delay_use

mount -t configfs none /sys/kernel/config || { say "cannot mount configfs"; finish fail; }
gadget=/sys/kernel/config/usb_gadget/bootloader
mkdir "$gadget" && cd "$gadget" || finish fail
# A boot ROM may enumerate under another USB vendor id than the bar's.
echo 0x1234 > idVendor
echo 0x5678 > idProduct
echo 0x0200 > bcdUSB
mkdir strings/0x409 functions/ffs.msd configs/c.1
echo "boot loader" > strings/0x409/product
ln -s functions/ffs.msd configs/c.1/
cd /
mkdir -p /tmp/ffs && mount -t functionfs msd /tmp/ffs || { say "cannot mount functionfs"; finish fail; }

family=${RIG_FAMILY:-1}
client_seconds=${RIG_CLIENT_SECONDS:-240}
device_pid=

# Starts the device program in a boot stage and puts it on the bus; waits
# for its sg node.
present() {
    if [ -n "$device_pid" ]; then
        echo > "$gadget/UDC" 2>/dev/null
        kill "$device_pid"; wait "$device_pid" 2>/dev/null
        for i in $(seq 1 100); do [ -e /dev/sg0 ] || break; sleep 0.1; done
    fi
    rm -f /tmp/msd.ready
    /bin/rig-msd-device --family "$family" --stage "$1" --gadget "$gadget" --udc dummy_udc.0 /tmp/ffs \
        >> /tmp/device.log 2>&1 &
    device_pid=$!
    for i in $(seq 1 100); do [ -e /tmp/msd.ready ] && break; sleep 0.1; done
    [ -e /tmp/msd.ready ] || { say "the device program did not start"; finish fail; }
    echo dummy_udc.0 > "$gadget/UDC" || { say "cannot bind the gadget"; finish fail; }
    for i in $(seq 1 300); do [ -c /dev/sg0 ] && break; sleep 0.1; done
    [ -c /dev/sg0 ] || { say "usb-storage did not bind the boot loader ($1) within 30 s"; finish fail; }
    say "sg0: $(cat /sys/class/scsi_generic/sg0/device/vendor) [$(cat /sys/class/scsi_generic/sg0/device/model)]"
    # What the udev rules give the user at the computer.
    chmod 0666 /dev/sg0
}

# Runs one phase of the client; fails the guest when it failed.
client() {
    timeout -s KILL "$client_seconds" /bin/rig-upgrade-client --family "$family" "$@" 2>> /tmp/client.log
    rc=$?
    [ "$rc" -eq 137 ] && say "the client ($*) did not finish within $client_seconds s"
    [ "$rc" -eq 0 ] || finish fail
}

present uboot
client --phase transport --user 1000
for stage in rom updater; do
    present $stage
    restarts=$(grep -c 'msd: back on the bus' /tmp/device.log)
    client --phase recover --stage "$([ $stage = rom ] && echo 0 || echo 1)"
    # The Updater left the bus once it had u-Boot, which came back anew.
    if [ "$(grep -c 'msd: back on the bus' /tmp/device.log)" -gt "$restarts" ]; then
        echo "CHECK PASS msd: from $stage, the bar left the bus and came back as u-Boot"
    else
        echo "CHECK FAIL msd: from $stage, the bar left the bus and came back as u-Boot"
    fi
done
finish pass
