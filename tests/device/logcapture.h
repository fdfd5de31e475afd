#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects the program's log messages while it lives.
class LogCapture {
public:
    LogCapture() : m_previous(qInstallMessageHandler(&LogCapture::collect)) { s_current = this; }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }

    const QStringList& lines() const { return m_lines; }
    int count(const QString& text) const
    {
        int found = 0;
        for (const QString& line : m_lines) found += line.contains(text) ? 1 : 0;
        return found;
    }
    bool contains(const QString& text) const { return count(text) > 0; }
    void clear() { m_lines.clear(); }

private:
    static void collect(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        if (s_current) s_current->m_lines.append(message);
    }

    static inline LogCapture* s_current = nullptr;
    QtMessageHandler m_previous;
    QStringList m_lines;
};
