# Sourced first by every guest's init: the shell's tools and file systems,
# the console helpers and the loading of the guest's modules. A guest sets
# KERNEL_TOPICS (a grep pattern) for the kernel messages a failure shows.
/bin/busybox --install -s /bin
export PATH=/bin:/sbin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mount -t tmpfs tmpfs /tmp

say() { echo "rig-guest: $*"; }
failed=0
check() {  # check NAME DETAIL COMMAND...: one verdict line for the host
    name=$1 detail=$2
    shift 2
    if "$@"; then echo "CHECK PASS $name: $detail"; else echo "CHECK FAIL $name: $detail"; failed=1; fi
}
finish() {
    if [ "$1" != pass ]; then
        say "client log (last lines):"
        tail -n 40 /tmp/client.log 2>/dev/null
        say "device program log (last lines):"
        tail -n 40 /tmp/device.log 2>/dev/null
        say "kernel messages about $KERNEL_TOPICS:"
        dmesg | grep -iE "$KERNEL_TOPICS" | tail -n 30
    fi
    echo "RIG-DONE $1"
    poweroff -f
}

# A guest sets MODULE_OPTIONS_<name> (dashes as underscores) before it
# sources this file to give a module its parameters.
for module in /modules/*.ko; do
    name=${module##*/}; name=${name#*-}; name=${name%.ko}
    eval "options=\${MODULE_OPTIONS_$(echo "$name" | tr - _):-}"
    # shellcheck disable=SC2086  # the options are words
    insmod "$module" $options || { say "cannot load $module"; finish fail; }
done
