#!/bin/sh
# check-no-widgets.sh PROGRAM...: fails when a program's dynamic section
# names a Qt Widgets library. oriactl runs where no graphical stack is
# installed (a server, a container), and the libraries below the window must
# not bring one in.
set -u
status=0
for program in "$@"; do
    needed=$(readelf -d "$program" | grep '(NEEDED)')
    # Qt Core is always there: without it the dynamic section was not read.
    if ! printf '%s\n' "$needed" | grep -q 'libQt[0-9]Core'; then
        echo "$program: no Qt Core among the needed libraries; is it a dynamically linked Qt program?"
        status=1
    fi
    if printf '%s\n' "$needed" | grep -i 'widgets'; then
        echo "$program: needs a Widgets library"
        status=1
    fi
done
exit $status
