/*
 * Captures the program's Qt log messages into a mutex-guarded list while one LogCapture lives: the
 * constructor installs collect as the message handler and points the static at itself, and the
 * destructor restores the previous handler and clears the static. A second live capture takes the
 * static over, and destroying either one clears it.
 */
#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects the program's log messages while it lives; workers log from their
// own threads while the test reads.
class LogCapture {
public:
    LogCapture() : m_previous(qInstallMessageHandler(&LogCapture::collect)) { s_current = this; }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }

    QStringList lines() const
    {
        const QMutexLocker lock(&m_lock);
        return m_lines;
    }
    int count(const QString& text) const
    {
        const QMutexLocker lock(&m_lock);
        int found = 0;
        // Counts lines that contain the text, not how often it occurs within a line.
        for (const QString& line : m_lines) found += line.contains(text) ? 1 : 0;
        return found;
    }
    bool contains(const QString& text) const { return count(text) > 0; }
    void clear()
    {
        const QMutexLocker lock(&m_lock);
        m_lines.clear();
    }

private:
    static void collect(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        // Messages arriving while no capture is set are dropped.
        if (!s_current)
            return;
        const QMutexLocker lock(&s_current->m_lock);
        s_current->m_lines.append(message);
    }

    static inline LogCapture* s_current = nullptr;
    QtMessageHandler m_previous;
    mutable QMutex m_lock;
    QStringList m_lines;
};
