#pragma once

#include <QEvent>
#include <QObject>

// Installed as an event filter on a window: whether a modal dialog blocks it.
struct WindowBlockedWatch : QObject
{
    bool blocked = false;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::WindowBlocked)
            blocked = true;
        else if (event->type() == QEvent::WindowUnblocked)
            blocked = false;
        return false;
    }
};
