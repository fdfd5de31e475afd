#pragma once

#include <QApplication>
#include <QTimer>
#include <functional>

#include "ui/formcustomizemessagebox.h"

// Runs `act` on the first visible message box once the event loop shows it,
// so a test can answer a dialog that runs modally.
inline void whenMessageBoxShows(const std::function<void(FormCustomizeMessagebox*)>& act)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<FormCustomizeMessagebox*>(top);
            if (box && box->isVisible()) {
                poll->deleteLater();
                act(box);
                return;
            }
        }
    });
    poll->start(10);
}
