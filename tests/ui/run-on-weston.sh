#!/bin/sh
# Runs a test program on a headless Weston compositor of its own: the
# compositor starts in a private runtime directory, the program runs on Qt's
# Wayland platform, and both are stopped within bounds whatever happens.
# Exits 77 (skipped) with a message when weston is not installed.
set -u
program="$1"
if ! command -v weston >/dev/null 2>&1; then
    echo "weston is not installed: the window is not tried on Wayland (apt-get install weston)"
    exit 77
fi
runtime=$(mktemp -d "${TMPDIR:-/tmp}/oria-wayland.XXXXXX") || exit 1
chmod 700 "$runtime"
socket=oria-test
log="$runtime/weston.log"
XDG_RUNTIME_DIR="$runtime" weston --backend=headless-backend.so --socket="$socket" --idle-time=0 \
    --width=1920 --height=1080 >"$log" 2>&1 &
weston_pid=$!
stop_weston() {
    kill "$weston_pid" 2>/dev/null
    # At most 5 s for it to go, then no more asking.
    i=0
    while kill -0 "$weston_pid" 2>/dev/null && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
    kill -9 "$weston_pid" 2>/dev/null
    wait "$weston_pid" 2>/dev/null
    rm -rf "$runtime"
}
trap stop_weston EXIT
# At most 10 s for the compositor's socket.
i=0
while [ ! -S "$runtime/$socket" ] && [ $i -lt 100 ]; do
    if ! kill -0 "$weston_pid" 2>/dev/null; then
        echo "weston did not start:"; cat "$log"; exit 1
    fi
    sleep 0.1; i=$((i + 1))
done
if [ ! -S "$runtime/$socket" ]; then
    echo "weston opened no socket within 10 s:"; cat "$log"; exit 1
fi
XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland timeout 120 "$program"
