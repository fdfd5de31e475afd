#!/bin/busybox sh
# The upgrade guest's first process: loads the USB gadget and mass-storage
# modules, presents the simulated bar's boot loader as a USB mass-storage
# device on FunctionFS, waits for usb-storage and sg to bind it and runs the
# client's checks: the transport and the script runner on u-Boot (also as a
# user, with and without access to the node), then the program's upgrade
# worker recovering a bar from ROM and one from the Updater, each walking to
# u-Boot across a new enumeration. The installed oriactl's `check` runs as
# the user on the node, and udevadm tests the udev rules on the node of
# every stage (both from the host's file system, shared read-only). Powers
# off; its last line is
# "RIG-DONE pass" or "RIG-DONE fail"; every wait is bounded.
KERNEL_TOPICS='usb|scsi|sg|gadget|ffs|dummy|9p'
. /guest-common.sh
. /guest-host.sh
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

# The installed oriactl, as the user at the computer (uid 1000), its
# settings saying the bar's product family.
mkdir -p "$host/tmp/user/.config/velquarin-oria" "$host/tmp/user/runtime"
printf '[product_model]\nmain=%s\n' "$family" > "$host/tmp/user/.config/velquarin-oria/product.ini"
chown -R 1000:1000 "$host/tmp/user" && chmod 0700 "$host/tmp/user/runtime"
oriactl_check() {  # its output in /tmp/check.out, its exit status in $checked
    timeout -s KILL 60 env -i PATH=/usr/bin:/bin HOME=/tmp/user XDG_RUNTIME_DIR=/tmp/user/runtime \
        QT_QPA_PLATFORM=offscreen chroot "$host" /usr/bin/setpriv --reuid=1000 --regid=1000 --clear-groups \
        "$RIG_HOST_ORIACTL" check > /tmp/check.out 2> /tmp/check.err
    checked=$?
    cat /tmp/check.out
    [ -s /tmp/check.out ] || say "oriactl check printed nothing (exit $checked): $(head -n 3 /tmp/check.err)"
}
node_line() { grep -A1 'upgrade port /dev/sg0' /tmp/check.out | tr -s ' \n' ' '; }
shows_the_fix() {
    [ "$checked" = 1 ] &&
        grep -q '^PROBLEM    upgrade port /dev/sg0: this user may not open it: Permission denied (errno 13)$' /tmp/check.out &&
        grep -A1 '^PROBLEM    upgrade port /dev/sg0' /tmp/check.out | grep -q 'fix: the udev rules'
}

# The program's udev rules, where udev reads them, tried by udevadm on the
# sg node of the stage on the bus: the node must be handed to the user.
mkdir -p "$host/run/udev/rules.d"
cp "$host$RIG_HOST_RULES" "$host/run/udev/rules.d/" || { say "no udev rules at $RIG_HOST_RULES"; finish fail; }
# udevadm test keeps what it found in udev's database, and TAGS holds every
# tag a node ever had: each test starts from an empty database and reads the
# tags this run gives (CURRENT_TAGS).
udev_test() {  # the properties udev gives the node, in /tmp/udev.out
    rm -rf "$host/run/udev/data" "$host/run/udev/tags"
    timeout -s KILL 60 env -i PATH=/usr/bin:/bin:/usr/sbin:/sbin chroot "$host" \
        udevadm test --action=add /sys/class/scsi_generic/sg0 > /tmp/udev.out 2>&1
    tags=$(grep '^CURRENT_TAGS=' /tmp/udev.out)
}
handed_out() { grep -Eq '^CURRENT_TAGS=.*:uaccess:' /tmp/udev.out; }
not_handed_out() { ! handed_out && grep -q '^DEVNAME=/dev/sg0$' /tmp/udev.out; }
udev_check() {  # udev_check STAGE
    udev_test
    check "udev: the rules hand the sg node of the boot loader in $1 to the user (uaccess)" \
        "${tags:-no tags; $(tail -n 3 /tmp/udev.out | tr '\n' ' ')}" handed_out
}

# Runs one phase of the client; fails the guest when it failed.
client() {
    timeout -s KILL "$client_seconds" /bin/rig-upgrade-client --family "$family" "$@" 2>> /tmp/client.log
    rc=$?
    [ "$rc" -eq 137 ] && say "the client ($*) did not finish within $client_seconds s"
    [ "$rc" -eq 0 ] || finish fail
}

present uboot
udev_check u-Boot
# The tag is the program's rules' doing: the system's own rules alone give none.
mv "$host/run/udev/rules.d/70-velquarin-oria.rules" /tmp/
udev_test
check "udev: without the program's rules the node is not handed out" "${tags:-no tags}" not_handed_out
mv /tmp/70-velquarin-oria.rules "$host/run/udev/rules.d/"
chmod 0644 /dev/sg0
oriactl_check
check "oriactl: the installed oriactl check, as a user who may not open the node, shows it with the fix" \
    "exit $checked: $(node_line)" shows_the_fix
chmod 0666 /dev/sg0
oriactl_check
check "oriactl: the installed oriactl check, once the user may open the node, says so" "$(node_line)" \
    grep -q '^ok         upgrade port /dev/sg0: this user may open it$' /tmp/check.out
client --phase transport --user 1000
for stage in rom updater; do
    present $stage
    udev_check "$([ $stage = rom ] && echo ROM || echo the Updater)"
    restarts=$(grep -c 'msd: back on the bus' /tmp/device.log)
    client --phase recover --stage "$([ $stage = rom ] && echo 0 || echo 1)"
    # The Updater left the bus once it had u-Boot, which came back anew.
    if [ "$(grep -c 'msd: back on the bus' /tmp/device.log)" -gt "$restarts" ]; then
        echo "CHECK PASS msd: from $stage, the bar left the bus and came back as u-Boot"
    else
        echo "CHECK FAIL msd: from $stage, the bar left the bus and came back as u-Boot"
    fi
done
[ "$failed" -eq 0 ] && finish pass
finish fail
