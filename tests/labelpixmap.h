#pragma once

#include <QLabel>
#include <QPixmap>

#include "ui/previewlabel.h"

// The picture a label shows (null when none): Qt 6 returns it by value and
// calls Qt 5.15's pixmap(Qt::ReturnByValue) deprecated; the preview label
// paints its own.
inline QPixmap labelPixmap(const QLabel& label)
{
    if (const auto* preview = qobject_cast<const PreviewLabel*>(&label))
        return preview->picture();
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return label.pixmap();
#else
    return label.pixmap(Qt::ReturnByValue);
#endif
}
