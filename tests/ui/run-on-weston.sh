#!/bin/sh
# Runs a test program on a Weston compositor of its own, stopped within
# bounds whatever happens; the program runs on Qt's Wayland platform in a
# private runtime directory.
# With Xvfb and xdotool, Weston runs on an X server of its own (its X11
# backend): it then has a seat with a pointer, which the test moves and
# presses through xdotool (ORIA_TEST_POINTER_DISPLAY names that X server,
# whose coordinates are the compositor's).
# Without them, Weston runs headless, with no seat and no pointer.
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
xvfb_pid=
weston_pid=
stop() {
    # At most 5 s for each to go, then no more asking.
    for pid in $weston_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null
        i=0
        while kill -0 "$pid" 2>/dev/null && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
        kill -9 "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    rm -rf "$runtime"
}
trap stop EXIT

backend=headless-backend.so
pointer_display=
if command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1; then
    # Xvfb picks a free display and writes its number once it listens. Its
    # screen is taller than Weston's 1920 x 1080 window: below that, the
    # pointer is outside the compositor, and it enters on its way back.
    Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$runtime/display" >"$runtime/xvfb.log" 2>&1 &
    xvfb_pid=$!
    i=0
    while [ ! -s "$runtime/display" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
    if [ -s "$runtime/display" ]; then
        pointer_display=":$(cat "$runtime/display")"
        backend=x11-backend.so
    else
        echo "Xvfb did not start within 10 s, Weston runs headless:"; cat "$runtime/xvfb.log"
    fi
fi
# The software renderer: "--renderer=pixman" from Weston 12 on, "--use-pixman" before.
renderer=--use-pixman
if weston --help 2>&1 | grep -q -- '--renderer'; then renderer=--renderer=pixman; fi
if [ "$backend" = x11-backend.so ]; then
    DISPLAY="$pointer_display" XDG_RUNTIME_DIR="$runtime" weston --backend=$backend "$renderer" --socket="$socket" \
        --idle-time=0 --width=1920 --height=1080 >"$log" 2>&1 &
else
    XDG_RUNTIME_DIR="$runtime" weston --backend=$backend --socket="$socket" --idle-time=0 \
        --width=1920 --height=1080 >"$log" 2>&1 &
fi
weston_pid=$!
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
XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland \
    ORIA_TEST_POINTER_DISPLAY="$pointer_display" timeout 120 "$program"
