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
KERNEL_TOPICS='usb|scsi|sg|gadget|ffs|dummy|9p|storage'
# Two dummy controllers: the bar on the first, another maker's disk on the second.
MODULE_OPTIONS_dummy_hcd="num=2"
. /guest-common.sh
. /guest-host.sh
# The kernel waits a second before it scans a new disk by default.
echo 0 > /sys/module/usb_storage/parameters/delay_use

mount -t configfs none /sys/kernel/config || { say "cannot mount configfs"; finish fail; }
gadget=/sys/kernel/config/usb_gadget/bootloader
mkdir "$gadget" && cd "$gadget" || finish fail
echo 0x0200 > bcdUSB
mkdir strings/0x409 functions/ffs.msd configs/c.1
echo "boot loader" > strings/0x409/product
ln -s functions/ffs.msd configs/c.1/
cd /
mkdir -p /tmp/ffs && mount -t functionfs msd /tmp/ffs || { say "cannot mount functionfs"; finish fail; }

family=${RIG_FAMILY:-1}
# The bar's own USB ids (a model of the catalogue, Oria KX10 or KV05-000).
[ "$family" = 1 ] && bar_vendor=0x343b || bar_vendor=0x1d6b
bar_product=0x010e
client_seconds=${RIG_CLIENT_SECONDS:-240}
device_pid=

# Starts the device program in a boot stage and puts it on the bus; waits
# for its sg node (NODE, sg0 unless another disk holds that). The later
# stages enumerate under a USB id that is not the bar's (the rules find
# them by INQUIRY); the boot ROM, whose blank identification only the bar's
# own USB ids hand out, under the bar's.
present() {  # present STAGE [NODE]
    node=${2:-sg0}
    if [ -n "$device_pid" ]; then
        echo > "$gadget/UDC" 2>/dev/null
        kill "$device_pid"; wait "$device_pid" 2>/dev/null
        for i in $(seq 1 100); do [ -e /dev/$node ] || break; sleep 0.1; done
    fi
    if [ "$1" = rom ]; then
        echo $bar_vendor > "$gadget/idVendor"; echo $bar_product > "$gadget/idProduct"
    else
        echo 0x1234 > "$gadget/idVendor"; echo 0x5678 > "$gadget/idProduct"
    fi
    rm -f /tmp/msd.ready
    /bin/rig-msd-device --family "$family" --stage "$1" --gadget "$gadget" --udc dummy_udc.0 /tmp/ffs \
        >> /tmp/device.log 2>&1 &
    device_pid=$!
    for i in $(seq 1 100); do [ -e /tmp/msd.ready ] && break; sleep 0.1; done
    [ -e /tmp/msd.ready ] || { say "the device program did not start"; finish fail; }
    echo dummy_udc.0 > "$gadget/UDC" || { say "cannot bind the gadget"; finish fail; }
    for i in $(seq 1 300); do [ -c /dev/$node ] && break; sleep 0.1; done
    [ -c /dev/$node ] || { say "usb-storage did not bind the boot loader ($1) within 30 s"; finish fail; }
    say "$node: $(cat /sys/class/scsi_generic/$node/device/vendor) [$(cat /sys/class/scsi_generic/$node/device/model)]"
    # What the udev rules give the user at the computer.
    chmod 0666 /dev/$node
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
        grep -A1 '^PROBLEM    upgrade port /dev/sg0' /tmp/check.out | grep -q 'fix: the installed rules give the access.*setfacl -m u:[^ ]*:rw /dev/sg0$'
}

# The program's udev rules, where udev reads them, tried by udevadm on the
# sg node of the stage on the bus: the node must be handed to the user.
mkdir -p "$host/run/udev/rules.d"
cp "$host$RIG_HOST_RULES" "$host/run/udev/rules.d/" || { say "no udev rules at $RIG_HOST_RULES"; finish fail; }
# udevadm test keeps what it found in udev's database, and TAGS holds every
# tag a node ever had: each test starts from an empty database and reads the
# tags this run gives (CURRENT_TAGS). Older udev (Debian 12) prints the
# properties at the start of their lines, newer (Debian 13) indents them
# under "Properties:": they are read here from the start of the line.
udev_test() {  # udev_test [SYSFS PATH]: the properties udev gives the device, in /tmp/udev.out
    udev_device=${1:-/sys/class/scsi_generic/sg0}
    rm -rf "$host/run/udev/data" "$host/run/udev/tags"
    timeout -s KILL 60 env -i PATH=/usr/bin:/bin:/usr/sbin:/sbin chroot "$host" \
        udevadm test --action=add "$udev_device" 2>&1 | sed -E 's/^[[:space:]]+([A-Z_]+=)/\1/' > /tmp/udev.out
    tags=$(grep '^CURRENT_TAGS=' /tmp/udev.out)
}
handed_out() { grep -Eq '^CURRENT_TAGS=.*:uaccess:' /tmp/udev.out; }
# What the rules write to a USB device's power/control, as udevadm test logs
# it: "ATTR '.../power/control' writing 'on'" (Debian 12) or "skipping
# writing ATTR{.../power/control}="on"" (Debian 13).
power_writes() { grep -E "power/control' writing|writing ATTR\{[^}]*/power/control\}" /tmp/udev.out; }
# The rules write "on"; the system's own (60-autosuspend) may write "auto".
power_kept_on() { power_writes | grep -Eq "'on'|=\"on\""; }
not_writing_power() { grep -q '^DEVPATH=' /tmp/udev.out && ! power_kept_on; }
not_handed_out() { ! handed_out && grep -q "^DEVNAME=/dev/${udev_device##*/}\$" /tmp/udev.out; }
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
    if [ $stage = rom ]; then  # under the bar's own USB ids
        udev_test "$(readlink -f /sys/class/scsi_generic/sg0/device/../../../..)"
        check "udev: the bar's USB device keeps its power on" "$(power_writes)" \
            power_kept_on
    fi
    restarts=$(grep -c 'msd: back on the bus' /tmp/device.log)
    client --phase recover --stage "$([ $stage = rom ] && echo 0 || echo 1)"
    # The Updater left the bus once it had u-Boot, which came back anew.
    if [ "$(grep -c 'msd: back on the bus' /tmp/device.log)" -gt "$restarts" ]; then
        echo "CHECK PASS msd: from $stage, the bar left the bus and came back as u-Boot"
    else
        echo "CHECK FAIL msd: from $stage, the bar left the bus and came back as u-Boot"
    fi
done

# Another maker's USB disk on the second controller (the kernel's own
# mass-storage gadget, whose INQUIRY is set), with no medium.
other=/sys/kernel/config/usb_gadget/other
lun=$other/functions/mass_storage.disk/lun.0
mkdir "$other" && mkdir "$other/strings/0x409" "$other/functions/mass_storage.disk" "$other/configs/c.1" ||
    { say "cannot make the second gadget"; finish fail; }
ln -s "$other/functions/mass_storage.disk" "$other/configs/c.1/"
echo 1 > "$lun/removable"
disk() {  # disk VENDOR PRODUCT INQUIRY: the disk on the bus as that device, as /dev/sg0 (the bar is off it)
    echo > "$other/UDC" 2>/dev/null
    for i in $(seq 1 100); do [ -e /dev/sg0 ] || break; sleep 0.1; done
    echo "$1" > "$other/idVendor"; echo "$2" > "$other/idProduct"
    printf '%s\n' "$3" > "$lun/inquiry_string"
    echo dummy_udc.1 > "$other/UDC" || { say "cannot bind the second gadget"; finish fail; }
    for i in $(seq 1 300); do [ -c /dev/sg0 ] && break; sleep 0.1; done
    [ -c /dev/sg0 ] || { say "usb-storage did not bind the disk $1:$2 within 30 s"; finish fail; }
    say "sg0: $(cat /sys/class/scsi_generic/sg0/device/vendor) [$(cat /sys/class/scsi_generic/sg0/device/model)]"
}

# Devices the rules must not hand to the user, through the real udev.
blank28='                            '
must_not_match() {  # must_not_match VENDOR PRODUCT INQUIRY WHAT
    disk "$1" "$2" "$3"
    udev_test
    check "udev: not handed out: $4" "${tags:-no tags}" not_handed_out
}
must_not_match 0x1d6b 0x0104 '' "a Linux File-Stor Gadget under 1d6b:0104"
must_not_match 0x357d 0x7788 'ORICO   USB3.0 HDD      0100' "an ORICO disk"
must_not_match 0x357d 0x7788 'ORICO   UPD-C Dock      0100' "an ORICO dock"
must_not_match 0x1234 0x5678 'GC                      0100' "a GC flash disk with a blank model"
must_not_match 0x1d6b 0x0104 'Linux   UBOOT           0100' "another maker's UBOOT"
must_not_match $bar_vendor $bar_product "$blank28" "a blank SCSI vendor under the bar's USB ids"
udev_test "$(readlink -f /sys/bus/usb/devices/usb1)"
check "udev: a root hub's USB power is left alone" "$(power_writes)" \
    not_writing_power
disk 0x357d 0x7788 'ORICO   USB3.0 HDD      0100'

# The bar comes after the disk: it is found behind it, and udev's moment
# after its node appears is waited for.
present uboot sg1
udev_test /sys/class/scsi_generic/sg1
check "udev: beside the disk, the bar's node in u-Boot is handed out" "${tags:-no tags}" handed_out
client --phase among --user 1000
[ "$failed" -eq 0 ] && finish pass
finish fail
