/*
 * Bounds the wait for a restarting bar with a single-shot timer: start records the bar and arms
 * the timer, and stop disarms it and clears what was recorded.
 */
#include "ui/restartwatch.h"

#include "upgrade/upgradethread.h"

RestartWatch::RestartWatch(QObject* parent)
    : QObject(parent), m_boundMs(UpgradeThread::ComeBackSeconds * 1000)
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        // Stopping first means a gaveUp handler finds the watch inactive and empty.
        stop();
        emit gaveUp();
    });
}

void RestartWatch::start(const QString& id, const QString& name, const QString& toolTip, const QStringList& listed)
{
    m_id = id;
    m_listed = listed;
    m_name = name;
    m_toolTip = toolTip;
    m_deadline.start(m_boundMs);
}

void RestartWatch::stop()
{
    m_deadline.stop();
    m_id.clear();
    m_name.clear();
    m_toolTip.clear();
    m_listed.clear();
}
