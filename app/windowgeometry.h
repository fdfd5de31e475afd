#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVector>

// How the main window sizes and places itself, as rules on plain values. The
// main window gathers the values from the screens and applies the results.
namespace WindowGeometry {

struct DisplayInfo
{
    int logicalWidth = 0;    // primary screen width as the program sees it (scaled)
    int physicalWidth = 0;   // primary screen width in device pixels
    int physicalHeight = 0;  // primary screen height in device pixels
    QRect screenGeometry;    // the window's screen, whole
    QRect availableGeometry; // the window's screen without panels and task bars
};

struct DisplayMode
{
    int mode = 0;          // 1 to 5, logged as "DISPLAY_MODE_<n>"
    double scale = 1.0;    // physical width / logical width
    QSize minimumSize;
    QSize size;            // invalid: keep the current size
    bool maximise = false; // maximise through the title bar afterwards
};

// Picks the display mode from the desktop scale and resolution.
DisplayMode chooseDisplayMode(const DisplayInfo& display);

// Top-left corner that centres a window of the given size on the screen under
// the cursor (the last matching screen), or on the primary screen when the
// cursor lies on none.
QPoint centredPosition(const QPoint& cursor, const QVector<QRect>& screens,
                       const QRect& primaryScreen, const QSize& windowSize);

// Size to take after the number of screens changed to `count`: 900 x 600
// when one screen is left; an invalid size (leave the window alone) otherwise.
QSize sizeAfterScreenCountChange(int count);

// Top-left corner that centres a window on a desktop that starts at (0, 0).
QPoint centredOnDesktop(const QSize& desktopSize, const QSize& windowSize);

}  // namespace WindowGeometry
