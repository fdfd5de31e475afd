/*
 * request starts the quiet-period timer and the show timer together, and refuses while m_pending
 * is set, which only clearPending resets.
 */
#include "ui/tipscheduler.h"

#include <QTimer>

TipScheduler::TipScheduler(QObject* parent) : QObject(parent) {}

bool TipScheduler::request(const Conditions& c)
{
    if (!c.valueDiffers || !c.cameraOpen || c.previewRunning || c.restoringDefaults || m_pending)
        return false;
    m_pending = true;
    QTimer::singleShot(kQuietPeriodMs, this, &TipScheduler::quietPeriodOver);
    QTimer::singleShot(kShowDelayMs, this, &TipScheduler::showTip);
    return true;
}
