/*
 * Guards the flag and the stop request with one mutex; pause() hands upgradeWait the wait
 * condition that stop() and interruptPause() signal.
 */
#include "upgrade/runningflag.h"

#include "upgrade/upgradesleep.h"

#include <QMutexLocker>

void RunningFlag::begin()
{
    QMutexLocker lock(&m_mutex);
    // A stop that came before begin() keeps the flag clear.
    m_set = !m_stopRequested;
}

void RunningFlag::stop()
{
    QMutexLocker lock(&m_mutex);
    m_set = false;
    m_stopRequested = true;
    m_wake.wakeAll();
}

void RunningFlag::interruptPause()
{
    QMutexLocker lock(&m_mutex);
    m_wake.wakeAll();
}

bool RunningFlag::isSet() const
{
    QMutexLocker lock(&m_mutex);
    return m_set;
}

bool RunningFlag::pause(int milliseconds)
{
    QMutexLocker lock(&m_mutex);
    if (m_set)
        upgradeWait(m_wake, m_mutex, milliseconds);
    return m_set;
}
