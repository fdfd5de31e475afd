#pragma once

#include <QLabel>
#include <QPixmap>

// The picture a label shows (null when none): Qt 6 returns it by value and
// calls Qt 5.15's pixmap(Qt::ReturnByValue) deprecated.
inline QPixmap labelPixmap(const QLabel& label)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return label.pixmap();
#else
    return label.pixmap(Qt::ReturnByValue);
#endif
}
