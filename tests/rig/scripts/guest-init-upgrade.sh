#!/bin/busybox sh
# The upgrade guest's first process: loads the USB gadget and mass-storage
# modules, presents the simulated bar's boot loader as a USB mass-storage
# device on FunctionFS, waits for usb-storage and sg to bind it, runs the
# client's checks and powers off. Its last line is "RIG-DONE pass" or
# "RIG-DONE fail"; every wait is bounded.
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
/bin/rig-msd-device --family "$family" /tmp/ffs > /tmp/device.log 2>&1 &
for i in $(seq 1 100); do [ -e /tmp/msd.ready ] && break; sleep 0.1; done
[ -e /tmp/msd.ready ] || { say "the device program did not start"; finish fail; }
echo dummy_udc.0 > "$gadget/UDC" || { say "cannot bind the gadget"; finish fail; }
for i in $(seq 1 300); do [ -c /dev/sg0 ] && break; sleep 0.1; done
[ -c /dev/sg0 ] || { say "usb-storage did not bind the boot loader within 30 s"; finish fail; }
say "sg0: $(cat /sys/class/scsi_generic/sg0/device/vendor) $(cat /sys/class/scsi_generic/sg0/device/model)"

# What the udev rules give the user at the computer.
chmod 0666 /dev/sg0

timeout -s KILL "${RIG_CLIENT_SECONDS:-180}" /bin/rig-upgrade-client --family "$family" \
    --user 1000 2> /tmp/client.log
rc=$?
[ "$rc" -eq 0 ] && finish pass
[ "$rc" -eq 137 ] && say "the client did not finish within ${RIG_CLIENT_SECONDS:-180} s"
finish fail
