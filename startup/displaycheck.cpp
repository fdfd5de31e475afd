/*
 * Decides, before the toolkit starts, whether a display can be reached. An explicit
 * QT_QPA_PLATFORM is accepted as it is. Otherwise an existing Wayland socket or an X server that
 * accepts a connection will do. Failing those, it builds one line naming the program and the
 * reason.
 */
#include "startup/displaycheck.h"

#include <QFileInfo>

#include <xcb/xcb.h>

namespace {

bool x11Reachable(const QString& display)
{
    // xcb_connect returns a connection object even on failure, so it is disconnected in both
    // cases.
    xcb_connection_t* connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    const bool reachable = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reachable;
}

// A compositor's socket: an absolute path, or a name in the runtime folder.
bool waylandReachable(const QString& display, const QString& runtimeDir)
{
    // For example, "wayland-0" with runtime folder R becomes "R/wayland-0".
    const QString socket = display.startsWith(QLatin1Char('/')) ? display : runtimeDir + QLatin1Char('/') + display;
    return QFileInfo(socket).exists();
}

}  // namespace

QString missingDisplayMessage(const QString& program, const QProcessEnvironment& environment)
{
    if (!environment.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty())
        return {};
    const QString wayland = environment.value(QStringLiteral("WAYLAND_DISPLAY"));
    const QString x11 = environment.value(QStringLiteral("DISPLAY"));
    if (!wayland.isEmpty() && waylandReachable(wayland, environment.value(QStringLiteral("XDG_RUNTIME_DIR"))))
        return {};
    if (!x11.isEmpty() && x11Reachable(x11))
        return {};
    const QString why = wayland.isEmpty() && x11.isEmpty()
                            ? QStringLiteral("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)")
                            : QStringLiteral("the display %1 cannot be reached").arg(wayland.isEmpty() ? x11 : wayland);
    return QStringLiteral("%1: %2; start it in a desktop session, or run xvfb-run make run, or use oriactl "
                          "from a terminal")
        .arg(program, why);
}
