# Sourced by the preview guest after guest-host.sh: the desktop's camera
# sharing as a user's session has it, all from the host's own packages in a
# chroot of its file system: udev (PipeWire's V4L2 monitor reads the cameras
# from its database and follows their hot-plug through it), a session bus,
# pipewire and wireplumber, with a runtime folder of their own. Leaves in
# $pipewire_missing what the host lacks (empty when it has everything);
# start_pipewire starts them, stop_pipewire ends them again, so that the
# guest's next programs read the camera directly.
pipewire_runtime=/tmp/pipewire-session
# The second reader's GStreamer sees only the plugins it uses: a registry
# scan of a desktop's hundreds of plugins takes minutes under TCG.
gst_plugins=/tmp/gst-plugins
# systemd's tools refuse most work in a chroot unless told to go on.
session="env -i PATH=/usr/bin:/bin:/usr/sbin:/sbin HOME=/tmp XDG_RUNTIME_DIR=$pipewire_runtime
    DBUS_SESSION_BUS_ADDRESS=unix:path=$pipewire_runtime/bus SYSTEMD_IGNORE_CHROOT=1
    GST_PLUGIN_SYSTEM_PATH_1_0=$gst_plugins GST_REGISTRY_FORK=no QT_QPA_PLATFORM=offscreen chroot $host"
in_session() { $session "$@"; }

# Debian 13 has udev's daemon in /usr/lib only (merged /usr); Debian 12
# in /lib, and in /usr/lib too where /usr is merged.
udevd=
for candidate in /usr/lib/systemd/systemd-udevd /lib/systemd/systemd-udevd; do
    in_session test -x "$candidate" && { udevd=$candidate; break; }
done
pipewire_missing=
[ -n "$udevd" ] || pipewire_missing=" systemd-udevd"
for program in udevadm dbus-daemon pipewire wireplumber gst-launch-1.0; do
    # shellcheck disable=SC2016  # the command is the chroot's shell's
    in_session sh -c 'command -v "$0"' "$program" > /dev/null || pipewire_missing="$pipewire_missing $program"
done
for plugin in pipewire coreelements; do
    found=$(ls "$host"/usr/lib/*/gstreamer-1.0/libgst$plugin.so 2>/dev/null | head -n1)
    [ -n "$found" ] || { pipewire_missing="$pipewire_missing libgst$plugin.so"; continue; }
    mkdir -p "$host$gst_plugins"
    ln -s "${found#"$host"}" "$host$gst_plugins/"
done

# A process that has ended (a zombie of this shell counts as ended).
ended() { [ -z "$1" ] || [ ! -e "/proc/$1" ] || grep -q '^[0-9]* ([^)]*) Z' "/proc/$1/stat" 2>/dev/null; }

# Starts the daemons; false (said why) when one did not come up in time.
start_pipewire() {
    mkdir -m 0700 "$host$pipewire_runtime"
    # wireplumber's logind plugin watches these folders and ends without them.
    mkdir -p "$host/run/systemd/seats" "$host/run/systemd/sessions" "$host/run/systemd/users" \
        "$host/run/systemd/machines"
    in_session "$udevd" --daemon --resolve-names=never 2> /tmp/udevd.log ||
        { say "systemd-udevd did not start: $(tail -n1 /tmp/udevd.log)"; return 1; }
    in_session udevadm trigger --action=add --subsystem-match=video4linux
    in_session timeout 60 udevadm settle --timeout=50 || { say "udev did not settle within 50 s"; return 1; }
    dbus_pid=$(in_session dbus-daemon --session --address="unix:path=$pipewire_runtime/bus" --fork --print-pid \
        2> /tmp/dbus.log) || { say "the session bus did not start: $(tail -n1 /tmp/dbus.log)"; return 1; }
    in_session pipewire > /tmp/pipewire.log 2>&1 &
    pipewire_pid=$!
    for i in $(seq 1 300); do
        [ -S "$host$pipewire_runtime/pipewire-0" ] && break
        ended "$pipewire_pid" && break
        sleep 0.1
    done
    [ -S "$host$pipewire_runtime/pipewire-0" ] && ! ended "$pipewire_pid" ||
        { say "pipewire did not start within 30 s: $(tail -n1 /tmp/pipewire.log)"; return 1; }
    in_session wireplumber > /tmp/wireplumber.log 2>&1 &
    wireplumber_pid=$!
}

# Ends the daemons, each within 10 s; false when one would not end.
stop_pipewire() {
    kill "$wireplumber_pid" "$pipewire_pid" "$dbus_pid" 2>/dev/null
    in_session timeout 10 udevadm control --exit 2>/dev/null
    for i in $(seq 1 100); do
        ended "$wireplumber_pid" && ended "$pipewire_pid" && ended "$dbus_pid" && return 0
        sleep 0.1
    done
    kill -KILL "$wireplumber_pid" "$pipewire_pid" "$dbus_pid" 2>/dev/null
    return 1
}

# The daemons' last words, after a failure.
show_pipewire_logs() {
    for log in udevd dbus pipewire wireplumber; do
        say "$log log (last lines):"
        tail -n 15 "/tmp/$log.log" 2>/dev/null
    done
}
