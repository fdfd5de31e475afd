/*
 * Rules on plain geometry values: picking one of five display modes from the screen's scale and
 * resolution, and centring a window on a screen or desktop. Nothing here reads the screens;
 * callers pass the values in and apply what comes back.
 */
#include "app/windowgeometry.h"

namespace WindowGeometry {

DisplayMode chooseDisplayMode(const DisplayInfo& display)
{
    DisplayMode result;
    // A screen reporting no width would give an infinite scale; treat it as unscaled.
    if (display.logicalWidth > 0)
        result.scale = double(display.physicalWidth) / double(display.logicalWidth);

    const int width = display.physicalWidth;
    // Above 1.25 only two cases get the fixed 1280 by 720 minimum: exactly 1.5 on a screen 2048 to
    // 3839 pixels wide, or at least 2.0 on a 3840-wide screen. For example, 3840 over 1920 gives
    // 2.0 and mode 1, while 1.75 on a 2560-wide screen falls to mode 2, maximised.
    if (result.scale > 1.25) {
        const bool exactly150OnLargeScreen = result.scale == 1.5 && width >= 2048 && width < 3840;
        const bool atLeast200On4k = width >= 3840 && result.scale >= 2.0;
        if (exactly150OnLargeScreen || atLeast200On4k) {
            result.mode = 1;
            result.minimumSize = QSize(1280, 720);
        } else {
            result.mode = 2;
            result.minimumSize = display.screenGeometry.size();
            result.maximise = true;
        }
    } else if (width >= 1440) {
        result.mode = 5;
        result.minimumSize = QSize(1330, 777);
        result.size = QSize(1440, 772);
    } else if (display.physicalHeight >= 772) {
        result.mode = 3;
        result.minimumSize = QSize(display.screenGeometry.width(), 772);
        result.size = QSize(display.availableGeometry.width(), 772);
    } else {
        result.mode = 4;
        result.minimumSize = display.screenGeometry.size();
        result.size = display.screenGeometry.size();
        result.maximise = true;
    }
    return result;
}

QPoint centredPosition(const QPoint& cursor, const QVector<QRect>& screens,
                       const QRect& primaryScreen, const QSize& windowSize)
{
    QRect target;
    for (const QRect& screen : screens) {
        if (screen.contains(cursor))
            target = screen;
    }
    if (target.isEmpty())
        target = primaryScreen;
    // Integer division truncates, as the placement has always done.
    return QPoint(target.x() + (target.width() - windowSize.width()) / 2,
                  target.y() + (target.height() - windowSize.height()) / 2);
}

QSize sizeAfterScreenCountChange(int count)
{
    return count == 1 ? QSize(900, 600) : QSize();
}

QPoint centredOnDesktop(const QSize& desktopSize, const QSize& windowSize)
{
    // A window larger than the desktop gets a negative corner; for example, a window 1000 wide on
    // a desktop 800 wide gives x = -100.
    return QPoint((desktopSize.width() - windowSize.width()) / 2,
                  (desktopSize.height() - windowSize.height()) / 2);
}

}  // namespace WindowGeometry
