#!/bin/busybox sh
# The rig guest's first process: loads the USB gadget and video modules, starts
# the camera's device program on gadgetfs, waits for uvcvideo to bind it, runs
# the client's checks and powers off. Its last line is "RIG-DONE pass" or
# "RIG-DONE fail"; every wait is bounded.
KERNEL_TOPICS='usb|uvc|gadget|video|dummy'
. /guest-common.sh
. /guest-camera.sh

# The console gets the verdicts; the program's own log lines go to a file.
taskset 1 timeout -s KILL "${RIG_CLIENT_SECONDS:-180}" /bin/rig-client --family "$family" $auto_update_option 2> /tmp/client.log
rc=$?
[ "$rc" -eq 0 ] && finish pass
[ "$rc" -eq 137 ] && say "the client did not finish within ${RIG_CLIENT_SECONDS:-180} s"
finish fail
