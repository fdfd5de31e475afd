#pragma once

#include <QMouseEvent>
#include <QPoint>

// Where on the screen a mouse event happened, in whole pixels: Qt 6 gives it
// as globalPosition() and calls Qt 5's globalPos() deprecated.
inline QPoint globalMousePosition(const QMouseEvent& event)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return event.globalPosition().toPoint();
#else
    return event.globalPos();
#endif
}
