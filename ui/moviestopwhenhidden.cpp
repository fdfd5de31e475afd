/*
 * Stops a label's movie each time the label hides; install parents the filter to the label.
 */
#include "ui/moviestopwhenhidden.h"

#include <QEvent>
#include <QLabel>
#include <QMovie>

void MovieStopWhenHidden::install(QLabel* label)
{
    label->installEventFilter(new MovieStopWhenHidden(label));
}

bool MovieStopWhenHidden::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Hide) {
        // Only install creates this filter, and only on a label.
        auto* label = static_cast<QLabel*>(watched);
        if (label->movie())
            label->movie()->stop();
    }
    return false;
}
