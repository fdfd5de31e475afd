#include "platform/pause.h"

#include <QDeadlineTimer>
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
    ++m_interrupts;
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
        return m_running;
    }
    // The whole pause, however often the thread wakes early on its own.
    const quint64 interrupts = m_interrupts;
    const QDeadlineTimer deadline(milliseconds);
    while (m_running && m_interrupts == interrupts && !deadline.hasExpired())
        m_wake.wait(&m_mutex, deadline);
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
