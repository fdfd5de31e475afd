#include "tests/activewindow.h"

#include <QApplication>

// Qt 6.5 calls QApplication::setActiveWindow deprecated and offers nothing
// public for "another program is active", which the window's tests need;
// this file alone is built without the cut-off for deprecated calls.
void setActiveWindow(QWidget* window)
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(window);
    QT_WARNING_POP
}
