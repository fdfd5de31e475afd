#include "platform/pause.h"

#include <QMutexLocker>
#include <QThread>

#include <utility>

Pause::Pause(Clock clock) : m_clock(std::move(clock)) {}

void Pause::begin()
{
    QMutexLocker lock(&m_mutex);
    m_running = !m_stopRequested;
}

void Pause::stop()
{
    QMutexLocker lock(&m_mutex);
    m_running = false;
    m_stopRequested = true;
    m_wake.wakeAll();
}

bool Pause::running() const
{
    QMutexLocker lock(&m_mutex);
    return m_running;
}

void Pause::interrupt()
{
    QMutexLocker lock(&m_mutex);
    m_wake.wakeAll();
}

bool Pause::wait(int milliseconds)
{
    QMutexLocker lock(&m_mutex);
    if (!m_running || milliseconds <= 0)
        return m_running;
    if (m_clock) {
        // A test's clock stands for the time; a stop that came meanwhile
        // is seen as it returns.
        lock.unlock();
        m_clock(milliseconds);
        lock.relock();
    } else {
        m_wake.wait(&m_mutex, static_cast<unsigned long>(milliseconds));
    }
    return m_running;
}

void Pause::sleep(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    if (m_clock)
        m_clock(milliseconds);
    else
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}
