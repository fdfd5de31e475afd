#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdio>

// Collects the program's log messages while it lives (one at a time); workers
// log from their own threads while the test reads, and may still log while
// the capture goes away.
class LogCapture {
public:
    // `echoCritical`: critical and fatal messages also go to stderr, so that a
    // failing run shows them.
    explicit LogCapture(bool echoCritical = false) : m_echoCritical(echoCritical)
    {
        const QMutexLocker lock(&guard());
        s_current = this;
        m_previous = qInstallMessageHandler(&LogCapture::collect);
    }
    ~LogCapture()
    {
        const QMutexLocker lock(&guard());
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }

    // The capture alive now, or null.
    static LogCapture* current()
    {
        const QMutexLocker lock(&guard());
        return s_current;
    }

    QStringList lines() const
    {
        const QMutexLocker lock(&guard());
        return m_lines;
    }
    // The warnings, critical and fatal messages among them.
    QStringList warnings() const
    {
        const QMutexLocker lock(&guard());
        return m_warnings;
    }
    int count(const QString& text) const
    {
        const QMutexLocker lock(&guard());
        int found = 0;
        for (const QString& line : m_lines) found += line.contains(text) ? 1 : 0;
        return found;
    }
    bool contains(const QString& text) const { return count(text) > 0; }
    void clear()
    {
        const QMutexLocker lock(&guard());
        m_lines.clear();
        m_warnings.clear();
    }

private:
    // One lock for the capture and the pointer to it: a message from another
    // thread never reaches a capture that is being destroyed.
    static QMutex& guard()
    {
        static QMutex mutex;
        return mutex;
    }

    static void collect(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        const QMutexLocker lock(&guard());
        if (!s_current)
            return;
        s_current->m_lines.append(message);
        if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
            s_current->m_warnings.append(message);
        if (s_current->m_echoCritical && type >= QtCriticalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    }

    static inline LogCapture* s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    const bool m_echoCritical;
    QStringList m_lines;
    QStringList m_warnings;
};
